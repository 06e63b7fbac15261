#pragma once
// A picture the tests make, coded as lossy WebP by libwebp (our own encoders write PNG and
// JPEG only). Header only; the test program links libwebp.
#include <webp/encode.h>

#include "engine/base/Bytes.h"
#include "engine/image/Image.h"

namespace testing_support {

inline eng::Bytes lossyWebP(const eng::Image& image, float quality = 90) {
    uint8_t* data = nullptr;
    const size_t size =
        WebPEncodeRGBA(image.pixels.data(), image.width, image.height, int(image.rowBytes()), quality, &data);
    eng::Bytes out(data, data + size);
    WebPFree(data);
    return out;
}

} // namespace testing_support
