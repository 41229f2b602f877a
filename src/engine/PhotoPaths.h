#pragma once

#include <QString>
#include <QStringView>

// Name rules of the photo information and rename operations, on paths exactly as stored.
namespace PhotoPaths {

// The text after the last "/"; the whole path when it has none.
inline QStringView lastComponent(QStringView path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// The folder that holds the path, without a trailing "/"; "/" for an entry of the root.
inline QString parentFolder(QStringView path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash <= 0)
        return slash == 0 ? QStringLiteral("/") : QString();
    return path.left(slash).toString();
}

// The text after the last "." of the last component; empty when there is no ".", when that
// "." is the first character (a hidden name) or when nothing follows it.
inline QStringView extension(QStringView path)
{
    const QStringView name = lastComponent(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0)
        return {};
    return name.mid(dot + 1);
}

} // namespace PhotoPaths
