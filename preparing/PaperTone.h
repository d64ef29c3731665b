#pragma once

// Internal to preparing pages: the tone of the paper a picture is drawn on,
// and the level of its ink. Not for use outside preparing/.

#include "preparing/GreyPicture.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// Below this difference between paper and ink (on the 0..255 scale) there is
// no drawing to speak of; a picture that is nothing but paper noise must not
// have its noise stretched into lines.
inline constexpr float SmallestContrast = 48.0f;

// The paper's tone across the picture and the ink's level. The tone is
// measured block by block (a scan is rarely white, and rarely lit evenly),
// the ink's darkest level over the whole picture.
class PaperTone
{
public:
    explicit PaperTone(const GreyPicture &grey);

    // The paper's tone at picture coordinates (pixel centres at +0.5),
    // interpolated between the blocks' centres.
    float At(float x, float y) const
    {
        const float u = std::clamp(x / float(Block) - 0.5f, 0.0f, float(Columns - 1));
        const float v = std::clamp(y / float(Block) - 0.5f, 0.0f, float(Rows - 1));
        const int c0 = int(u), r0 = int(v);
        const int c1 = std::min(c0 + 1, Columns - 1), r1 = std::min(r0 + 1, Rows - 1);
        const float fu = u - float(c0), fv = v - float(r0);
        const float top = Lerp(r0, c0, c1, fu);
        const float bottom = Lerp(r1, c0, c1, fu);
        return top + (bottom - top) * fv;
    }

    // For each pixel of row y, one above the highest grey level that is at
    // least the given share of the ink's darkness there (0 where none is):
    // a pixel is that dark when its level is below the value. out holds one
    // value for each pixel of the row.
    void rowThresholds(int y, float share, std::vector<std::uint8_t> &out) const;

    // How dark a grey level is against the paper tone: 0 at the paper, 1 at the
    // ink, and beyond either.
    float Darkness(float grey, float paper) const
    {
        return (paper - grey) / std::max(paper - Ink, SmallestContrast);
    }

    // The grey level at which a pixel where the paper has the given tone is
    // as dark as the given share of the ink.
    float LevelOf(float share, float paper) const
    {
        return paper - share * std::max(paper - Ink, SmallestContrast);
    }

private:
    float Lerp(int r, int c0, int c1, float f) const
    {
        const float a = Level[std::size_t(r) * Columns + c0];
        const float b = Level[std::size_t(r) * Columns + c1];
        return a + (b - a) * f;
    }

    float Tone = 255;
    float Ink = 0;
    int Block = 16;
    int Columns = 1;
    int Rows = 1;
    std::vector<float> Level;
};
