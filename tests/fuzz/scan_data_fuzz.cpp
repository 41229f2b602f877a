// Fuzzes the scan-data decoder: any input must either fail cleanly or decode to data that
// survives another write and read unchanged. Build with clang and -DTRELVANE_FUZZ=ON.
#include "services/records/RecordJson.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

template <typename T>
void checkRoundTrip(const JsonResult<T>& decoded)
{
    if (!decoded)
        return;
    const JsonResult<QByteArray> encoded = encodeJson(*decoded.value);
    if (!encoded)
        std::abort(); // a decoded value holds only finite numbers and must be writable
    const JsonResult<T> again = decodeJson<T>(*encoded.value);
    if (!again || !(*again.value == *decoded.value))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView text(reinterpret_cast<const char*>(data), qsizetype(size));
    checkRoundTrip(decodeJson<LibraryScanData>(text));
    checkRoundTrip(decodeJson<QList<FolderSource>>(text));

    // The in-place path the store uses, with the padding it relies on.
    QByteArray padded;
    padded.reserve(qsizetype(size) + jsonReadPadding);
    padded.append(text);
    checkRoundTrip(decodeScanData(padded));
    return 0;
}
