// Runs one ONNX network through OpenCV's DNN module on a raw float32 NCHW input and writes
// each named output as raw float32, so the converter test checks the runtime the
// application uses rather than the graph alone.
//
//   onnx_forward <model.onnx> <input.f32> <N> <C> <H> <W> <output-prefix> <output names...>
#include <opencv2/core.hpp>
#include <opencv2/dnn.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 9) {
        std::fprintf(stderr, "usage: %s model input N C H W output-prefix names...\n", argv[0]);
        return 2;
    }
    try {
        const std::vector<int> shape = {std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6])};
        cv::Mat input(4, shape.data(), CV_32F);
        std::ifstream in(argv[2], std::ios::binary);
        in.read(reinterpret_cast<char*>(input.ptr<float>()), std::streamsize(input.total() * sizeof(float)));
        if (!in) {
            std::fprintf(stderr, "cannot read %zu floats from %s\n", input.total(), argv[2]);
            return 1;
        }
        cv::setNumThreads(1);
        cv::dnn::Net net = cv::dnn::readNetFromONNX(argv[1]);
        net.setInput(input);
        std::vector<std::string> names(argv + 8, argv + argc);
        std::vector<cv::Mat> outputs;
        net.forward(outputs, names);
        for (size_t i = 0; i < names.size(); ++i) {
            const cv::Mat out = outputs[i].isContinuous() ? outputs[i] : outputs[i].clone();
            std::ofstream file(std::string(argv[7]) + "." + names[i] + ".f32", std::ios::binary);
            file.write(reinterpret_cast<const char*>(out.ptr<float>()), std::streamsize(out.total() * sizeof(float)));
            if (!file)
                return 1;
        }
    } catch (const cv::Exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
