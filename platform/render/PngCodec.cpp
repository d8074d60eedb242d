// PNG reading row by row through libpng's sequential API (memory grows with the decoded rows, never
// with the header's claim); writing through its simplified API.
#include "platform/render/PngCodec.h"

#include <png.h>
#include <sys/stat.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <new>

#include "platform/resources/Resources.h"

namespace platform {

namespace {

void SetError(std::string* error, std::string message) {
    if (error) *error = std::move(message);
}

std::mutex g_LimitsMutex;
PngLimits g_Limits;

// Deflate never expands data more than 1032 to 1: an image needs at least this share of the file for
// its pixel data. Only the interlaced path, which must hold the whole image while its passes arrive,
// relies on it.
constexpr uint64_t kMaxDeflateRatio = 1032;
// Ancillary chunks (text, ICC profiles) are not ours to keep; libpng refuses bigger ones.
constexpr png_alloc_size_t kMaxChunkBytes = 1 << 20;

struct MemorySource {
    const unsigned char* data;
    size_t size;
    size_t at;
};

void ReadFromMemory(png_structp png, png_bytep out, size_t count) {
    auto* source = static_cast<MemorySource*>(png_get_io_ptr(png));
    if (count > source->size - source->at) png_error(png, "the file ends early");
    std::memcpy(out, source->data + source->at, count);
    source->at += count;
}

void ReadFromFile(png_structp png, png_bytep out, size_t count) {
    auto* file = static_cast<std::FILE*>(png_get_io_ptr(png));
    if (std::fread(out, 1, count, file) != count) png_error(png, std::ferror(file) ? "read error" : "the file ends early");
}

struct Decoded {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    std::vector<png_byte> rows;  // RGBA, top row first, as decoded
    std::string message;
};

void OnError(png_structp png, png_const_charp message) {
    auto* decoded = static_cast<Decoded*>(png_get_error_ptr(png));
    decoded->message = message ? message : "decode error";
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// Frees the read structures on every path out of Decode.
struct ReadStructs {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~ReadStructs() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// Everything between setjmp and a possible longjmp lives here; the only objects it touches are owned
// by the caller's frame, so a longjmp out of libpng skips no destructor.
bool DecodeRows(png_structp png, png_infop info, Decoded& out, const PngLimits& limits, uint64_t sourceBytes) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_user_limits(png, limits.maxWidth, limits.maxHeight);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
    if (width == 0 || height == 0 || uint64_t{width} * height > limits.maxPixels) {
        out.message = "image size " + std::to_string(width) + " x " + std::to_string(height) + " out of range";
        return false;
    }

    // Bits of pixel data the file must inflate to, however it is filtered or interlaced.
    const uint64_t pixelBits = uint64_t{width} * height * png_get_channels(png, info) * static_cast<uint64_t>(depth);

    png_set_expand(png);  // palette to RGB, grey below 8 bits to 8, tRNS to alpha
    png_set_scale_16(png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (!(colour & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t stride = png_get_rowbytes(png, info);
    if (stride != size_t{width} * 4) {
        out.message = "unexpected row layout";
        return false;
    }

    if (passes > 1) {
        // Each pass touches every row, so the image is held whole: allocated only when the file is long
        // enough to hold that much pixel data at all.
        if (pixelBits / 8 > sourceBytes * kMaxDeflateRatio) {
            out.message = "the file is too short for its image size";
            return false;
        }
        out.rows.resize(size_t{height} * stride);
        for (int pass = 0; pass < passes; ++pass)
            for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, out.rows.data() + size_t{y} * stride, nullptr);
    } else {
        for (png_uint_32 y = 0; y < height; ++y) {
            // Grows with what was decoded (amortised doubling), so a short file stops it early.
            out.rows.resize(out.rows.size() + stride);
            png_read_row(png, out.rows.data() + size_t{y} * stride, nullptr);
        }
    }
    png_read_end(png, nullptr);
    out.width = width;
    out.height = height;
    return true;
}

std::shared_ptr<Texture2D> ToTexture(Decoded& decoded) {
    auto texture = std::make_shared<Texture2D>(static_cast<int>(decoded.width), static_cast<int>(decoded.height));
    const size_t stride = size_t{decoded.width} * 4;
    Color32* pixels = texture->MutableRawPixels();
    // PNG rows run top to bottom; texture rows bottom to top.
    for (png_uint_32 row = 0; row < decoded.height; ++row) {
        const png_byte* src = decoded.rows.data() + size_t{decoded.height - 1 - row} * stride;
        std::memcpy(pixels + size_t{row} * decoded.width, src, stride);
    }
    decoded.rows = {};
    texture->Apply();
    return texture;
}

// `setSource` installs the reader; `sourceBytes` is the input's length.
template <class SetSource>
std::shared_ptr<Texture2D> Decode(SetSource setSource, uint64_t sourceBytes, std::string* error, const PngLimits* limits) {
    const PngLimits active = limits ? *limits : GetPngLimits();
    Decoded decoded;
    ReadStructs structs;
    structs.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &decoded, OnError, OnWarning);
    if (!structs.png) {
        SetError(error, "out of memory");
        return nullptr;
    }
    structs.info = png_create_info_struct(structs.png);
    if (!structs.info) {
        SetError(error, "out of memory");
        return nullptr;
    }
    setSource(structs.png);
    try {
        if (!DecodeRows(structs.png, structs.info, decoded, active, sourceBytes)) {
            SetError(error, decoded.message);
            return nullptr;
        }
        return ToTexture(decoded);
    } catch (const std::bad_alloc&) {
        SetError(error, "out of memory");
        return nullptr;
    }
}

}  // namespace

void SetPngLimits(const PngLimits& limits) {
    std::lock_guard lock(g_LimitsMutex);
    g_Limits = limits;
}

PngLimits GetPngLimits() {
    std::lock_guard lock(g_LimitsMutex);
    return g_Limits;
}

std::shared_ptr<Texture2D> DecodePng(const unsigned char* data, size_t size, std::string* error, const PngLimits* limits) {
    if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        SetError(error, "not a PNG file");
        return nullptr;
    }
    MemorySource source{data, size, 0};
    return Decode([&](png_structp png) { png_set_read_fn(png, &source, ReadFromMemory); }, size, error, limits);
}

std::shared_ptr<Texture2D> LoadPng(const std::string& file, std::string* error, const PngLimits* limits) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) {
        SetError(error, "cannot open " + file);
        return nullptr;
    }
    struct Closer {
        std::FILE* f;
        ~Closer() { std::fclose(f); }
    } closer{f};
    struct stat info {};
    if (::fstat(::fileno(f), &info) != 0 || !S_ISREG(info.st_mode)) {
        SetError(error, file + ": not a regular file");
        return nullptr;
    }
    png_byte signature[8];
    if (std::fread(signature, 1, 8, f) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
        SetError(error, file + ": not a PNG file");
        return nullptr;
    }
    std::string reason;
    auto texture = Decode(
        [&](png_structp png) {
            png_set_read_fn(png, f, ReadFromFile);
            png_set_sig_bytes(png, 8);
        },
        static_cast<uint64_t>(info.st_size), &reason, limits);
    if (!texture) {
        SetError(error, file + ": " + reason);
        return nullptr;
    }
    texture->name = std::filesystem::path(file).stem().string();
    return texture;
}

bool EncodePng(const Texture& texture, std::vector<uint8_t>& out, std::string* error) {
    if (texture.width() <= 0 || texture.height() <= 0) {
        SetError(error, "empty image");
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(texture.width());
    image.height = static_cast<png_uint_32>(texture.height());
    image.format = PNG_FORMAT_RGBA;
    // A negative row stride writes the bottom-first rows as PNG's top-first ones.
    const png_int_32 stride = static_cast<png_int_32>(texture.width()) * 4;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, texture.RawPixels(), -stride, nullptr)) {
        SetError(error, image.message);
        return false;
    }
    out.resize(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, texture.RawPixels(), -stride, nullptr)) {
        SetError(error, image.message);
        out.clear();
        return false;
    }
    out.resize(size);
    return true;
}

bool SavePng(const Texture& texture, const std::string& file, std::string* error) {
    std::vector<uint8_t> bytes;
    std::string reason;
    if (!EncodePng(texture, bytes, &reason)) {
        SetError(error, file + ": " + reason);
        return false;
    }
    const std::string temp = file + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        SetError(error, file + ": cannot create " + temp + ": " + std::strerror(errno));
        return false;
    }
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    written = std::fclose(f) == 0 && written;
    if (!written) {
        SetError(error, file + ": cannot write " + temp);
        std::remove(temp.c_str());
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        SetError(error, file + ": " + ec.message());
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

void RegisterPngLoader() {
    Resources::AddFileLoader(".png", [](const std::string& file, std::string* error) -> std::shared_ptr<Asset> {
        return LoadPng(file, error);
    });
}

}  // namespace platform
