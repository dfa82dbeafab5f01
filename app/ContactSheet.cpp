/*
 * Turns a run's screenshots into labelled contact-sheet pages and saves them as PNG files. Write
 * first asks Plan for pure geometry, which picks one thumbnail size for the run and cuts the shots
 * into pages, then has Compose paint one page at a time from the picture files. Pages hold cells
 * but no shot indices, so the two steps are tied together by order alone: the cells follow the
 * shot list, and Write carries the index of the first shot from page to page.
 */
#include "app/ContactSheet.h"

#include <algorithm>
#include <array>

#include "engine/core/Log.h"

namespace {

// Thumbnail scales, largest first: the largest one that fits the whole run
// on one page is used; past the last one (the smallest whose labels still
// read) the sheet pages instead of shrinking further.
constexpr std::array<int, 3> kDivisors = {4, 5, 6};
// Two lines of this size share the label strip: 22 pixels high, 11 for each line.
constexpr int kFontSize = 10;

// A cell is a thumbnail plus the gap to its right and, below it, the label strip and another gap.
// The gap along the left and top edges of the page belongs to no cell and is added separately.
struct Grid {
    int thumbWidth, thumbHeight, columns, rows;
    int cellWidth() const { return thumbWidth + ContactSheet::kGap; }
    int cellHeight() const { return thumbHeight + ContactSheet::kLabelHeight + ContactSheet::kGap; }
    size_t capacity() const { return static_cast<size_t>(columns) * static_cast<size_t>(rows); }
};

// For 540 x 960 shots, divisor 4 gives 135 x 240 thumbnails in cells of 143 x 270, so 1592 / 143 =
// 11 columns and 1792 / 270 = 6 rows: 66 shots. Divisors 5 and 6 hold 104 and 144.
Grid GridFor(int divisor, int shotWidth, int shotHeight) {
    Grid g{std::max(1, shotWidth / divisor), std::max(1, shotHeight / divisor), 0, 0};
    // At least one column and one row, even for a shot too large for the page; a capacity of 0
    // would keep the paging loop in Plan from advancing.
    g.columns = std::max(1, (ContactSheet::kMaxPageWidth - ContactSheet::kGap) / g.cellWidth());
    g.rows = std::max(1, (ContactSheet::kMaxPageHeight - ContactSheet::kGap) / g.cellHeight());
    return g;
}

// Box filter: each thumbnail pixel is the mean of the source pixels it covers.
void DrawScaled(const engine::Pixels& src, engine::Pixels& dst, int x0, int y0, int w, int h) {
    for (int ty = 0; ty < h; ++ty) {
        // The source rows this thumbnail row covers: going from 960 to 240, row 1 averages rows 4
        // to 7. When the source is smaller than the thumbnail the range can round to nothing, so
        // it is widened to one row, which also keeps n below from being 0.
        const int sy0 = ty * src.height / h, sy1 = std::max(sy0 + 1, (ty + 1) * src.height / h);
        for (int tx = 0; tx < w; ++tx) {
            const int sx0 = tx * src.width / w, sx1 = std::max(sx0 + 1, (tx + 1) * src.width / w);
            uint32_t sum[4] = {0, 0, 0, 0};
            for (int sy = sy0; sy < sy1; ++sy)
                for (int sx = sx0; sx < sx1; ++sx) {
                    const uint8_t* p = &src.rgba[(static_cast<size_t>(sy) * src.width + sx) * 4];
                    for (int c = 0; c < 4; ++c) sum[c] += p[c];
                }
            const uint32_t n = static_cast<uint32_t>((sy1 - sy0) * (sx1 - sx0));
            // There is no clipping here, unlike in FillRect: the target rectangle must lie inside
            // dst, which holds for cells on a page sized by Plan.
            uint8_t* d = &dst.rgba[(static_cast<size_t>(y0 + ty) * dst.width + x0 + tx) * 4];
            for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(sum[c] / n);
            d[3] = 255;
        }
    }
}

void FillRect(engine::Pixels& dst, int x0, int y0, int w, int h, std::array<uint8_t, 3> rgb) {
    for (int y = std::max(0, y0); y < std::min(dst.height, y0 + h); ++y)
        for (int x = std::max(0, x0); x < std::min(dst.width, x0 + w); ++x) {
            uint8_t* d = &dst.rgba[(static_cast<size_t>(y) * dst.width + x) * 4];
            d[0] = rgb[0], d[1] = rgb[1], d[2] = rgb[2], d[3] = 255;
        }
}

// White text blended at (x0, y0), clipped to maxWidth and the page.
void DrawText(const engine::Pixels& text, engine::Pixels& dst, int x0, int y0, int maxWidth) {
    for (int y = 0; y < text.height; ++y) {
        const int dy = y0 + y;
        if (dy < 0 || dy >= dst.height) continue;
        for (int x = 0; x < std::min(text.width, maxWidth); ++x) {
            const int dx = x0 + x;
            if (dx < 0 || dx >= dst.width) continue;
            const uint8_t* s = &text.rgba[(static_cast<size_t>(y) * text.width + x) * 4];
            uint8_t* d = &dst.rgba[(static_cast<size_t>(dy) * dst.width + dx) * 4];
            // Weights by the text's alpha: white at alpha 128 over a background of 28 gives (255 *
            // 128 + 28 * 127) / 255 = 141. The page's own alpha stays as it was.
            for (int c = 0; c < 3; ++c)
                d[c] = static_cast<uint8_t>((s[c] * s[3] + d[c] * (255 - s[3])) / 255);
        }
    }
}

}  // namespace

// Compose splits this at the first space to get its two lines. The frame part holds no space, so a
// name with spaces stays whole on the second line.
std::string ContactSheet::Label(const Shot& shot) {
    return "f" + std::to_string(shot.frame) + " " + shot.name;
}

std::string ContactSheet::PageFileName(size_t pageIndex) {
    return pageIndex == 0 ? "contact-sheet.png" : "contact-sheet-" + std::to_string(pageIndex + 1) + ".png";
}

std::vector<ContactSheet::Page> ContactSheet::Plan(const std::vector<Shot>& shots, int shotWidth,
                                                   int shotHeight) {
    std::vector<Page> pages;
    if (shots.empty()) return pages;
    // Stays in use when no divisor fits the run on one page.
    Grid grid = GridFor(kDivisors.back(), shotWidth, shotHeight);
    for (int divisor : kDivisors) {
        Grid g = GridFor(divisor, shotWidth, shotHeight);
        if (shots.size() <= g.capacity()) {
            grid = g;
            break;
        }
    }
    for (size_t first = 0; first < shots.size(); first += grid.capacity()) {
        const size_t n = std::min(grid.capacity(), shots.size() - first);
        const int columns = static_cast<int>(std::min<size_t>(n, static_cast<size_t>(grid.columns)));
        // Rounded up, so a partly filled row counts. For example, 70 shots exceed 66 and take
        // divisor 5 with 13 columns: (70 + 12) / 13 = 6 rows, on a page of 1516 x 1340. A short
        // last page shrinks the same way.
        const int rows = static_cast<int>((n + grid.columns - 1) / grid.columns);
        Page page;
        page.width = kGap + columns * grid.cellWidth();
        page.height = kGap + rows * grid.cellHeight();
        for (size_t i = 0; i < n; ++i) {
            const int col = static_cast<int>(i % grid.columns), row = static_cast<int>(i / grid.columns);
            Cell cell;
            cell.x = kGap + col * grid.cellWidth();
            cell.y = kGap + row * grid.cellHeight();
            cell.width = grid.thumbWidth;
            cell.height = grid.thumbHeight;
            cell.labelY = cell.y + grid.thumbHeight;
            cell.label = Label(shots[first + i]);
            page.cells.push_back(std::move(cell));
        }
        pages.push_back(std::move(page));
    }
    return pages;
}

engine::Pixels ContactSheet::Compose(const Page& page, const std::vector<Shot>& shots, size_t firstShot,
                                     const TextRasterizer& text) {
    engine::Pixels out;
    out.width = page.width;
    out.height = page.height;
    out.rgba.assign(static_cast<size_t>(out.width) * out.height * 4, 0);
    FillRect(out, 0, 0, out.width, out.height, {28, 28, 34});
    // Cell i shows shot firstShot + i, so shots must be the list the page was planned from, in the
    // same order.
    for (size_t i = 0; i < page.cells.size() && firstShot + i < shots.size(); ++i) {
        const Cell& cell = page.cells[i];
        std::string error;
        auto picture = engine::Png::LoadFile(shots[firstShot + i].file, &error);
        if (picture && picture->width > 0 && picture->height > 0)
            DrawScaled(*picture, out, cell.x, cell.y, cell.width, cell.height);
        else
            FillRect(out, cell.x, cell.y, cell.width, cell.height, {70, 20, 20});
        // An empty rasterizer means no font: the thumbnails are still drawn, without labels.
        if (!text) continue;
        // Two lines under the thumbnail: the frame, then the screen's name.
        const std::string& label = cell.label;
        const size_t space = label.find(' ');
        const std::string lines[2] = {label.substr(0, space),
                                      space == std::string::npos ? "" : label.substr(space + 1)};
        int y = cell.labelY + 1;
        for (const std::string& line : lines) {
            if (auto rendered = text(line, kFontSize)) DrawText(*rendered, out, cell.x, y, cell.width);
            // Moves on even when a line was not rendered, so the name keeps its place below the
            // frame.
            y += kLabelHeight / 2;
        }
    }
    return out;
}

std::vector<std::filesystem::path> ContactSheet::Write(const std::filesystem::path& dir,
                                                       const std::vector<Shot>& shots,
                                                       const TextRasterizer& text) {
    std::vector<std::filesystem::path> written;
    size_t first = 0;
    // Planned for the default shot size; a picture of other proportions is stretched to fill its
    // cell.
    const std::vector<Page> pages = Plan(shots);
    for (size_t p = 0; p < pages.size(); ++p) {
        const std::filesystem::path file = dir / PageFileName(p);
        if (engine::Png::SaveFile(file, Compose(pages[p], shots, first, text))) written.push_back(file);
        // Advances whether or not the save worked, so a page that fails is left out of the result
        // without shifting the pictures on later pages.
        first += pages[p].cells.size();
    }
    return written;
}
