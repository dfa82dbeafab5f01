/*
 * Turns PNG bytes into RGBA8 pixels and back by driving libpng. Each call builds a job that holds
 * libpng's two structs, the buffers and the messages. The Run functions create the structs and do
 * the work, while Decode and Encode destroy the structs afterwards. libpng's callbacks find the
 * job through the pointer registered with them: OnError stores the reason and jumps back to the
 * setjmp line, which makes the Run function return false.
 */
#include "engine/device/Png.h"

#include <png.h>

#include <cstddef>
#include <cstring>
#include <new>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// Bounds the memory libpng may take for a single chunk, 16777216 bytes. The pixel buffer is not
// covered by it; RunDecode caps that by the picture's size.
constexpr png_alloc_size_t kMaxChunkBytes = png_alloc_size_t{16} * 1024 * 1024;

// Everything the decoder touches after setjmp lives here, reached through a
// reference that never changes, so nothing is lost when libpng jumps back.
struct DecodeJob {
    std::span<const uint8_t> bytes;
    // Never exceeds bytes.size(), so the subtraction in ReadData cannot wrap.
    size_t offset = 0;
    std::string message;
    std::string warning;  // libpng often says why only in a warning before the error
    png_structp png = nullptr;
    png_infop info = nullptr;
    Pixels out;
    // One pointer per row into out.rgba, valid only as long as that buffer is not resized.
    std::vector<png_bytep> rows;
};

struct EncodeJob {
    // Borrowed from the caller of Encode, which outlives the job.
    const Pixels* pixels = nullptr;
    Png::Effort effort = Png::Effort::Fast;
    std::vector<uint8_t> out;
    std::string message;
    std::string warning;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<png_bytep> rows;
};

// libpng requires that an error handler does not return. An exception must not cross its C frames,
// so a failed string allocation is swallowed and the jump still happens. The jump stands after the
// try block, where the temporary strings are already destroyed, because a longjmp past live
// destructors is undefined behaviour.
template <class Job>
void OnError(png_structp png, png_const_charp message) {
    auto* job = static_cast<Job*>(png_get_error_ptr(png));
    try {
        job->message = message ? message : "unknown libpng error";
        if (!job->warning.empty()) job->message += " (" + job->warning + ")";
    } catch (...) {
    }
    png_longjmp(png, 1);
}

// Returns normally, so libpng carries on. A later warning replaces an earlier one, and OnError
// adds the last to its message.
template <class Job>
void OnWarning(png_structp png, png_const_charp message) {
    auto* job = static_cast<Job*>(png_get_error_ptr(png));
    try {
        job->warning = message ? message : "";
    } catch (...) {
    }
}

// libpng expects the full length or an error. With 100 bytes and offset at 96, a request for 8
// finds 4 left and fails; png_error does not return, so the copy is not reached.
void ReadData(png_structp png, png_bytep out, size_t length) {
    auto* job = static_cast<DecodeJob*>(png_get_io_ptr(png));
    if (job->bytes.size() - job->offset < length) png_error(png, "file is truncated");
    std::memcpy(out, job->bytes.data() + job->offset, length);
    job->offset += length;
}

void WriteData(png_structp png, png_bytep data, size_t length) {
    auto* job = static_cast<EncodeJob*>(png_get_io_ptr(png));
    try {
        job->out.insert(job->out.end(), data, data + length);
    } catch (...) {
        png_error(png, "out of memory");
    }
}

// The output is in memory, so there is nothing to flush. Passing null instead would select
// libpng's stdio flush, which takes the io pointer for a FILE.
void FlushData(png_structp) {}

bool RunDecode(DecodeJob& job) {
    job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, OnError<DecodeJob>, OnWarning<DecodeJob>);
    if (!job.png) {
        job.message = "cannot create decoder";
        return false;
    }
    job.info = png_create_info_struct(job.png);
    if (!job.info) {
        job.message = "cannot create decoder";
        return false;
    }
    // A libpng error in the calls below comes back here with job.message already set. The structs
    // are left for Decode to free.
    if (setjmp(png_jmpbuf(job.png))) return false;

    png_set_read_fn(job.png, &job, ReadData);
    // Must precede png_read_info, which then refuses a longer side while it reads the header.
    png_set_user_limits(job.png, Png::kMaxSide, Png::kMaxSide);
    png_set_chunk_malloc_max(job.png, kMaxChunkBytes);
#ifdef PNG_IGNORE_ADLER32
    // Every data chunk's CRC already covers each compressed byte (a damaged
    // file still fails); the second checksum over the inflated pixels cost
    // a sixth of a picture's decoding.
    png_set_option(job.png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_read_info(job.png, job.info);

    png_uint_32 width = 0, height = 0;
    int depth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(job.png, job.info, &width, &height, &depth, &colorType, &interlace, nullptr, nullptr);
    // The side limits alone are not enough: 8192 x 8192 is 67108864 pixels, twice kMaxPixels. The
    // product is taken in 64 bits.
    if (static_cast<uint64_t>(width) * height > static_cast<uint64_t>(Png::kMaxPixels)) {
        job.message = "picture too large: " + std::to_string(width) + " x " + std::to_string(height);
        return false;
    }

    const bool hasTransparency = png_get_valid(job.png, job.info, PNG_INFO_tRNS) != 0;
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(job.png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(job.png);
    if (hasTransparency) png_set_tRNS_to_alpha(job.png);
    if (depth == 16) png_set_scale_16(job.png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(job.png);
    // Adds the fourth byte only where neither the colour type nor a tRNS chunk supplies alpha. An
    // opaque palette picture thus goes from index to RGB to RGBA with alpha 255.
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !hasTransparency)
        png_set_filler(job.png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(job.png);
    // Puts the conversions requested above into effect; png_get_rowbytes reports the converted row
    // size only after this call.
    png_read_update_info(job.png, job.info);

    // The row pointers below are spaced width * 4 bytes apart, so with longer rows libpng would
    // write past the end of the buffer.
    if (png_get_rowbytes(job.png, job.info) != static_cast<size_t>(width) * 4) {
        job.message = "unexpected row layout after conversion";
        return false;
    }
    job.out.width = static_cast<int>(width);
    job.out.height = static_cast<int>(height);
    job.out.rgba.resize(static_cast<size_t>(width) * height * 4);
    job.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        job.rows[y] = job.out.rgba.data() + static_cast<size_t>(y) * width * 4;
    png_read_image(job.png, job.rows.data());
    // Reads up to IEND, so a file cut after its pixel data is still refused.
    png_read_end(job.png, nullptr);
    return true;
}

bool RunEncode(EncodeJob& job) {
    job.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &job, OnError<EncodeJob>, OnWarning<EncodeJob>);
    if (!job.png) {
        job.message = "cannot create encoder";
        return false;
    }
    job.info = png_create_info_struct(job.png);
    if (!job.info) {
        job.message = "cannot create encoder";
        return false;
    }
    const Pixels& pixels = *job.pixels;
    // The row table is finished before setjmp, so no local changes between setjmp and a jump back.
    job.rows.resize(static_cast<size_t>(pixels.height));
    for (int y = 0; y < pixels.height; ++y) {
        // libpng's row type is not const, but writing an image only reads the rows.
        job.rows[y] = const_cast<png_bytep>(pixels.rgba.data()) + static_cast<size_t>(y) * pixels.width * 4;
    }
    if (setjmp(png_jmpbuf(job.png))) return false;
    png_set_write_fn(job.png, &job, WriteData, FlushData);
    png_set_IHDR(job.png, job.info, static_cast<png_uint_32>(pixels.width),
                 static_cast<png_uint_32>(pixels.height), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Small sets nothing here and so keeps libpng's default level and filters.
    if (job.effort == Png::Effort::Fast) {
        // No row filter: the game's drawn pictures and screenshots (flat
        // areas, hard edges) come out as small as with every filter tried,
        // at a fifth of the time.
        png_set_compression_level(job.png, 1);
        png_set_filter(job.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    }
    png_write_info(job.png, job.info);
    png_write_image(job.png, job.rows.data());
    png_write_end(job.png, nullptr);
    return true;
}

}  // namespace

std::optional<Pixels> Png::Decode(std::span<const uint8_t> bytes, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<Pixels> {
        if (error) *error = "PNG: " + why;
        return std::nullopt;
    };
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return fail("not a PNG file");
    DecodeJob job;
    job.bytes = bytes;
    bool ok = false;
    try {
        ok = RunDecode(job);
    } catch (const std::bad_alloc&) {
        job.message = "out of memory";
    }
    // Runs after success, failure and bad_alloc alike. A struct that was never created is passed
    // as null, which libpng ignores.
    png_destroy_read_struct(job.png ? &job.png : nullptr, job.info ? &job.info : nullptr, nullptr);
    if (!ok) return fail(job.message);
    // The move is needed because job.out is a member: without it the whole pixel buffer would be
    // copied.
    return std::move(job.out);
}

std::vector<uint8_t> Png::Encode(const Pixels& pixels, Effort effort) {
    // Throws before a job exists, so a refused picture leaves nothing to free.
    const std::string described = CheckEncodable(pixels);
    EncodeJob job;
    job.pixels = &pixels;
    job.effort = effort;
    bool ok = false;
    try {
        ok = RunEncode(job);
    } catch (const std::bad_alloc&) {
        job.message = "out of memory";
    }
    png_destroy_write_struct(job.png ? &job.png : nullptr, job.info ? &job.info : nullptr);
    if (!ok) {
        Log::Error("Png: cannot encode " + described + ": " + job.message);
        return {};
    }
    return std::move(job.out);
}

}  // namespace engine
