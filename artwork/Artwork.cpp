// The artwork library holds the rendered pictures as resources (see
// CMakeLists.txt). This unit ties the catalogue of names and sizes to the
// window geometry, so the two cannot disagree.

#include "layout/ArtworkNames.h"
#include "layout/Layout.h"

namespace {
constexpr bool Is(const ArtworkNames::Entry &e, QSize size)
{
    return e.Width == size.width() && e.Height == size.height();
}
} // namespace

static_assert(Is(ArtworkNames::NamedImages[0], Layout::Swatch::ImageSize));
static_assert(Is(ArtworkNames::NamedImages[9], Layout::Swatch::ImageSize));
static_assert(Is(ArtworkNames::NamedImages[10], Layout::Canvas::StartPictureSize));
static_assert(Is(ArtworkNames::NamedImages[11], Layout::Browser::ClownSize));
static_assert(Is(ArtworkNames::NamedImages[12], Layout::IconSheet::SheetSize));
static_assert(Is(ArtworkNames::NamedImages[13], Layout::Browser::CardSize));
static_assert(Is(ArtworkNames::WindowPictures[0], Layout::Main::ArtworkSize));
static_assert(Is(ArtworkNames::WindowPictures[1], Layout::Browser::ClientSize));
static_assert(Is(ArtworkNames::WindowPictures[2], Layout::Browser::ArrowSize));
static_assert(Is(ArtworkNames::WindowPictures[3], Layout::Browser::ArrowSize));
static_assert(Is(ArtworkNames::WindowPictures[4], Layout::About::PictureSize));
static_assert(Is(ArtworkNames::WindowPictures[5], Layout::Browser::FolderArrowSize));
static_assert(Is(ArtworkNames::WindowPictures[6], Layout::Browser::FolderArrowSize));
