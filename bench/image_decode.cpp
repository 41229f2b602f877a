// Decodes a 12-megapixel JPEG and a 12-megapixel HEIC at 1024 pixels through
// decodeThumbnail, against a full-size decode followed by a scale, in one run, and prints
// photos per second and the ratio (goal: at least 3 times faster for JPEG).
#include "BenchSize.h"
#include "platform/decoders/ImageDecoder.h"
#include "services/images/ImageSourceService.h"

#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <libheif/heif.h>

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

constexpr int side = 1024;
// A smoke run decodes a smaller photo, once per way.
const int width = benchSize(4000, 1200);
// Both sizes are 4:3: 4000 x 3000 is 12 million pixels, and the smoke run's 1200 x 900 is still
// wider than `side`, so each way has to shrink the photo there too.
const int height = benchSize(3000, 900);
const int jpegRounds = benchSize(10, 1);
const int heicRounds = benchSize(3, 1);

// Soft gradients and overlapping shapes: compresses about as well as a photograph.
QImage photoLike()
{
    // A new QImage holds undefined pixels; the gradient fill below covers the whole rectangle, so
    // none of them reach the encoders.
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(90, 140, 220));
    sky.setColorAt(1, QColor(230, 200, 150));
    painter.fillRect(image.rect(), sky);
    // The fixed seed repeats the same shapes on each run, which keeps file sizes and decoding work
    // comparable between runs.
    QRandomGenerator random(12);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 400; ++i) {
        // Saturation runs from 60 to 209 and brightness from 80 to 249; alpha 160 lets earlier
        // ellipses show through later ones.
        painter.setBrush(QColor::fromHsv(random.bounded(360), 60 + random.bounded(150), 80 + random.bounded(170), 160));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(random.bounded(width), random.bounded(height)), random.bounded(20, 400),
                            random.bounded(20, 300));
    }
    return image;
}

// Encodes `source` through libheif and returns false if a checked step fails. The handles start
// null, so the cleanup at the end releases just what was made.
bool writeHeic(const QString& path, const QImage& source)
{
    // Three bytes a pixel, in the layout of the interleaved 8-bit RGB plane made below, so rows
    // can be copied without converting them.
    const QImage image = source.convertToFormat(QImage::Format_RGB888);
    heif_init(nullptr);
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_image* heifImage = nullptr;
    // The chain stops at its first failure, so the plane is touched only once encoder, image and
    // plane all exist.
    bool ok = heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code == heif_error_Ok
        && heif_image_create(image.width(), image.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &heifImage).code
            == heif_error_Ok
        && heif_image_add_plane(heifImage, heif_channel_interleaved, image.width(), image.height(), 8).code == heif_error_Ok;
    if (ok) {
        int stride = 0;
        uint8_t* plane = heif_image_get_plane(heifImage, heif_channel_interleaved, &stride);
        // Copied row by row because both sides may pad their rows: 4000 pixels are 12000 bytes of
        // colour, but `stride` can be larger.
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(plane + y * stride, image.constScanLine(y), size_t(image.width()) * 3);
        heif_encoder_set_lossy_quality(encoder, 80);
        heif_encoder_set_parameter(encoder, "preset", "ultrafast");
        // The image must be encoded into the context before the context is written out.
        ok = heif_context_encode_image(context, heifImage, encoder, nullptr, nullptr).code == heif_error_Ok
            && heif_context_write_to_file(context, QFile::encodeName(path).constData()).code == heif_error_Ok;
    }
    if (heifImage)
        heif_image_release(heifImage);
    if (encoder)
        heif_encoder_release(encoder);
    heif_context_free(context);
    return ok;
}

// Seconds per photo: the best of `rounds` runs of `work`.
double perPhoto(int rounds, const std::function<bool()>& work)
{
    // Larger than any real run, so the first round replaces it; `rounds` must be at least 1.
    double best = 1e9;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        // A failed decode ends the whole program, since a quick failure would otherwise pass for a
        // fast time.
        if (!work()) {
            std::printf("decoding failed\n");
            std::exit(1);
        }
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

QImage fitted(const QImage& full)
{
    // The target size is worked out beforehand, so scaled() is told to take it exactly as given.
    return full.scaled(ImageDecoder::fitWithin(full.size(), QSize(side, side)), Qt::IgnoreAspectRatio,
                       Qt::SmoothTransformation);
}

void report(const char* format, double thumbnail, double full)
{
    // Takes seconds per photo: 0.02 against 0.1 prints 50.0 and 10.0 photos/s and a ratio of 5.00.
    std::printf("%s: decodeThumbnail %.1f photos/s (%.0f ms), full decode + scale %.1f photos/s (%.0f ms), ratio %.2f\n",
                format, 1 / thumbnail, thumbnail * 1000, 1 / full, full * 1000, full / thumbnail);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QImage source = photoLike();
    const QString jpeg = dir.filePath("photo.jpg");
    const QString heic = dir.filePath("photo.heic");
    if (!source.save(jpeg, "JPEG", 90) || !writeHeic(heic, source)) {
        std::printf("cannot write the sample photos\n");
        return 1;
    }
    std::printf("samples: %d x %d, JPEG %lld KB, HEIC %lld KB, target %d px\n", width, height, QFile(jpeg).size() / 1024,
                QFile(heic).size() / 1024, side);

    const double jpegThumb = perPhoto(jpegRounds, [&] { return ImageSourceService::decodeThumbnail(jpeg, side).has_value(); });
    const double jpegFull = perPhoto(jpegRounds, [&] {
        QImageReader reader(jpeg);
        reader.setAutoTransform(true);
        // A failed read gives a null image, which stays null when scaled, so perPhoto stops the
        // program.
        return !fitted(reader.read()).isNull();
    });
    report("JPEG", jpegThumb, jpegFull);
    // The goal is only printed; missing it leaves the exit status at 0.
    std::printf("JPEG goal (ratio at least 3): %s\n", jpegFull / jpegThumb >= 3 ? "met" : "NOT met");

    const double heicThumb = perPhoto(heicRounds, [&] { return ImageSourceService::decodeThumbnail(heic, side).has_value(); });
    const double heicFull = perPhoto(heicRounds, [&] {
        // A box of 1,048,576 pixels a side is far larger than the photo, so it sets no limit that
        // would call for shrinking.
        const auto full = ImageDecoder::decodeScaled(heic, QSize(1 << 20, 1 << 20));
        return full && !fitted(*full).isNull();
    });
    report("HEIC", heicThumb, heicFull);
    return 0;
}
