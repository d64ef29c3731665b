// Placeholder translation unit; the rendered artwork joins this library.
