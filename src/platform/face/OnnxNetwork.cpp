/*
 * Loads an ONNX model file into an OpenCV network and runs it on blobs, turning OpenCV's
 * exceptions into FaceModelError messages that name the model. The constructor either ends with a
 * non-empty network or throws, so both forward overloads can rely on one being loaded. The
 * overload that takes only a blob picks an output name and hands over to the other, which runs the
 * network and checks the result.
 */
#include "platform/face/OnnxNetwork.h"

#include "platform/face/FaceModelError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <opencv2/core.hpp>

#include <mutex>

QString OnnxNetwork::pathFor(const QString& fileName)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(fileName);
}

OnnxNetwork::OnnxNetwork(const QString& fileName, const QString& directory)
    : m_name(fileName)
{
    // Callers run several networks at once, one per thread; OpenCV's own worker threads
    // on top of them would only compete for the same cores.
    static std::once_flag sequential;
    // The thread count belongs to OpenCV as a whole, not to this network, so one call before the
    // first load is enough.
    std::call_once(sequential, [] { cv::setNumThreads(1); });
    const QString path = directory.isEmpty() ? pathFor(fileName) : QDir(directory).filePath(fileName);
    const QFileInfo info(path);
    // Checked before OpenCV sees the path, so a missing file gets its own message; a folder of
    // that name is refused too.
    if (!info.isFile()) {
        throw FaceModelError(QStringLiteral("The face model \"%1\" is missing. It belongs in %2; "
                                            "reinstall Trelvane or rebuild it.")
                                 .arg(m_name, QDir::toNativeSeparators(info.absolutePath())));
    }
    try {
        m_net = cv::dnn::readNetFromONNX(QFile::encodeName(path).toStdString());
    } catch (const cv::Exception& e) {
        throw FaceModelError(QStringLiteral("The face model \"%1\" cannot be read: %2")
                                 .arg(m_name, QString::fromStdString(e.msg).trimmed()));
    }
    if (m_net.empty())
        throw FaceModelError(QStringLiteral("The face model \"%1\" holds no network.").arg(m_name));
}

std::vector<cv::Mat> OnnxNetwork::forward(const cv::Mat& blob, const std::vector<std::string>& outputNames)
{
    std::vector<cv::Mat> outputs;
    try {
        m_net.setInput(blob);
        m_net.forward(outputs, outputNames);
    } catch (const cv::Exception& e) {
        throw FaceModelError(QStringLiteral("The face model \"%1\" failed to run: %2")
                                 .arg(m_name, QString::fromStdString(e.msg).trimmed()));
    }
    // Guarantees one matrix per requested name, which the other overload needs before it takes
    // front().
    if (outputs.size() != outputNames.size())
        throw FaceModelError(QStringLiteral("The face model \"%1\" gave no result.").arg(m_name));
    return outputs;
}

cv::Mat OnnxNetwork::forward(const cv::Mat& blob)
{
    const std::vector<cv::String> names = m_net.getUnconnectedOutLayersNames();
    if (names.empty())
        throw FaceModelError(QStringLiteral("The face model \"%1\" has no output.").arg(m_name));
    return forward(blob, {names.front()}).front();
}
