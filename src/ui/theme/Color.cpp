#include "ui/theme/Color.h"

#include <cstdint>
#include <limits>

namespace {

int hexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Reads digits as far as they go; an overflow saturates instead of wrapping, so a long text
// gives white rather than an arbitrary colour.
std::uint64_t scanHex(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    // "0x" with nothing readable after it reads as the digit 0, which gives the same value.
    if (text.mid(i).startsWith(u"0x", Qt::CaseInsensitive))
        i += 2;
    std::uint64_t value = 0;
    bool overflow = false;
    for (; i < text.size(); ++i) {
        const int digit = hexDigitValue(text[i]);
        if (digit < 0)
            break;
        if (value > (std::numeric_limits<std::uint64_t>::max() >> 4))
            overflow = true;
        value = (value << 4) | std::uint64_t(digit);
    }
    return overflow ? std::numeric_limits<std::uint64_t>::max() : value;
}

} // namespace

QColor Color::fromHex(QStringView text)
{
    QString cleaned = text.trimmed().toString();
    cleaned.remove(u'#');
    const std::uint64_t value = scanHex(cleaned);
    return QColor::fromRgb(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}
