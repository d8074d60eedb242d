// PNG reading and writing through libpng's simplified API.
#include "platform/render/PngCodec.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/resources/Resources.h"

namespace platform {

namespace {

void SetError(std::string* error, std::string message) {
    if (error) *error = std::move(message);
}

std::shared_ptr<Texture2D> FromImage(png_image& image, const std::vector<png_byte>& buffer) {
    auto texture = std::make_shared<Texture2D>(static_cast<int>(image.width), static_cast<int>(image.height));
    const size_t stride = static_cast<size_t>(image.width) * 4;
    Color32* pixels = texture->MutableRawPixels();
    // PNG rows run top to bottom; texture rows bottom to top.
    for (png_uint_32 row = 0; row < image.height; ++row) {
        const png_byte* src = buffer.data() + static_cast<size_t>(image.height - 1 - row) * stride;
        std::memcpy(pixels + static_cast<size_t>(row) * image.width, src, stride);
    }
    texture->Apply();
    return texture;
}

// Refuses sizes whose buffer could not be held; a hostile header can claim 2^31 x 2^31.
constexpr png_uint_32 kMaxSide = 16384;

}  // namespace

std::shared_ptr<Texture2D> DecodePng(const unsigned char* data, size_t size, std::string* error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        SetError(error, image.message);
        return nullptr;
    }
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
        png_image_free(&image);
        SetError(error, "image size out of range");
        return nullptr;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> buffer(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr)) {
        SetError(error, image.message);
        png_image_free(&image);
        return nullptr;
    }
    return FromImage(image, buffer);
}

std::shared_ptr<Texture2D> LoadPng(const std::string& file, std::string* error) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) {
        SetError(error, "cannot open " + file);
        return nullptr;
    }
    std::vector<unsigned char> bytes;
    unsigned char chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof(chunk), f)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(f);
    std::string reason;
    auto texture = DecodePng(bytes.data(), bytes.size(), &reason);
    if (!texture) {
        SetError(error, file + ": " + reason);
        return nullptr;
    }
    texture->name = std::filesystem::path(file).stem().string();
    return texture;
}

bool SavePng(const Texture& texture, const std::string& file, std::string* error) {
    if (texture.width() <= 0 || texture.height() <= 0) {
        SetError(error, file + ": empty image");
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(texture.width());
    image.height = static_cast<png_uint_32>(texture.height());
    image.format = PNG_FORMAT_RGBA;
    // A negative row stride writes the bottom-first rows as PNG's top-first ones.
    const png_int_32 stride = static_cast<png_int_32>(texture.width()) * 4;
    const std::string temp = file + ".tmp";
    if (!png_image_write_to_file(&image, temp.c_str(), 0, texture.RawPixels(), -stride, nullptr)) {
        SetError(error, file + ": " + image.message);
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
