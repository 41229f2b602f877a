#pragma once

#include <QString>

#include <opencv2/dnn.hpp>

#include <string>
#include <vector>

// One ONNX network loaded into OpenCV's DNN module. Not thread-safe: OpenCV keeps the
// intermediate buffers in the Net, so each thread needs its own instance.
class OnnxNetwork {
public:
    // Where the application keeps its networks: beside the executable.
    static QString pathFor(const QString& fileName);

    // Loads fileName from directory, or from beside the executable when directory is
    // empty; throws FaceModelError when the file is missing or is not a readable network.
    explicit OnnxNetwork(const QString& fileName, const QString& directory = {});

    // Runs the network on one NCHW blob; throws FaceModelError when OpenCV refuses.
    std::vector<cv::Mat> forward(const cv::Mat& blob, const std::vector<std::string>& outputNames);
    // The same, for the network's first output.
    cv::Mat forward(const cv::Mat& blob);

    QString name() const { return m_name; }

private:
    QString m_name;
    cv::dnn::Net m_net;
};
