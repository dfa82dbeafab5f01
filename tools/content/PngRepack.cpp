// png_repack IN OUT: writes IN again as OUT in the form the game decodes every
// picture to, 8-bit RGBA, with every row unfiltered and the data deflated at
// the highest level. rsvg-convert picks libpng's adaptive filters, mostly
// Paeth, whose undoing cost the game's decoder more than the inflating, and
// stores opaque pictures as RGB, which the decoder then widens pixel by pixel.
// The repacked file decodes to the very same pixels in a third of the time.
//
// Part of the content build (cmake/Content.cmake); it needs libpng only.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Everything the coders touch after setjmp lives here, reached through a
// reference that never changes, so nothing is lost when libpng jumps back.
struct Job {
    std::FILE* src = nullptr;
    std::FILE* dst = nullptr;
    png_structp rd = nullptr;
    png_infop ri = nullptr;
    png_structp wr = nullptr;
    png_infop wi = nullptr;
    std::vector<std::vector<png_byte>> rows;
    std::vector<png_bytep> pointers;
    std::string why;
};

void OnWarning(png_structp, png_const_charp) {}

bool Run(Job& job, const char* out) {
    if (setjmp(png_jmpbuf(job.rd))) {
        job.why = "not a readable PNG";
        return false;
    }
    if (setjmp(png_jmpbuf(job.wr))) {
        job.why = "cannot encode";
        return false;
    }
    png_init_io(job.rd, job.src);
    png_read_info(job.rd, job.ri);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(job.rd, job.ri, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
    // The game's decoder's conversions, in its order (engine/device/Png.cpp).
    const bool keyed = png_get_valid(job.rd, job.ri, PNG_INFO_tRNS) != 0;
    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(job.rd);
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(job.rd);
    if (keyed) png_set_tRNS_to_alpha(job.rd);
    if (depth == 16) png_set_scale_16(job.rd);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(job.rd);
    if (!(colour & PNG_COLOR_MASK_ALPHA) && !keyed) png_set_filler(job.rd, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(job.rd);
    png_read_update_info(job.rd, job.ri);
    if (png_get_rowbytes(job.rd, job.ri) != static_cast<size_t>(width) * 4) {
        job.why = "unexpected row layout after conversion";
        return false;
    }
    job.rows.assign(height, std::vector<png_byte>(static_cast<size_t>(width) * 4));
    for (auto& r : job.rows) job.pointers.push_back(r.data());
    png_read_image(job.rd, job.pointers.data());
    png_read_end(job.rd, nullptr);

    job.dst = std::fopen(out, "wb");
    if (!job.dst) {
        job.why = "cannot write";
        return false;
    }
    png_init_io(job.wr, job.dst);
    png_set_IHDR(job.wr, job.wi, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(job.wr, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(job.wr, 9);
    png_write_info(job.wr, job.wi);
    png_write_image(job.wr, job.pointers.data());
    png_write_end(job.wr, nullptr);
    return true;
}

bool Repack(const char* in, const char* out, std::string& why) {
    Job job;
    job.src = std::fopen(in, "rb");
    job.rd = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, OnWarning);
    job.ri = job.rd ? png_create_info_struct(job.rd) : nullptr;
    job.wr = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, OnWarning);
    job.wi = job.wr ? png_create_info_struct(job.wr) : nullptr;
    bool ok = false;
    if (!job.src)
        job.why = "cannot open";
    else if (!job.ri || !job.wi)
        job.why = "out of memory";
    else
        ok = Run(job, out);
    if (job.dst && std::fclose(job.dst) != 0 && ok) {
        ok = false;
        job.why = "cannot write";
    }
    if (job.src) std::fclose(job.src);
    png_destroy_read_struct(job.rd ? &job.rd : nullptr, job.ri ? &job.ri : nullptr, nullptr);
    png_destroy_write_struct(job.wr ? &job.wr : nullptr, job.wi ? &job.wi : nullptr);
    why = job.why;
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: png_repack IN OUT\n");
        return 2;
    }
    std::string why;
    if (!Repack(argv[1], argv[2], why)) {
        std::fprintf(stderr, "png_repack: %s: %s\n", argv[1], why.c_str());
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
