#!/usr/bin/python3
"""Turns the face-api weights and the TF.js face detector into the three ONNX networks the
application runs.

    convert.py --weights <package>/model --detector <detector model.json>
               --calibration calibration.json --out <dir>
    convert.py --weights <package>/model --descriptor-only <file.onnx>

The second form writes the face-recognition network without the calibrated transform,
which models/calibrate needs to compute the calibration in the first place."""
import argparse
import json
import os
import sys

import numpy as np
import onnx

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import reference  # noqa: E402
import tfjs  # noqa: E402
import weights  # noqa: E402
from graph import Graph  # noqa: E402

DETECTOR_SIZE = 192
LANDMARKS_SIZE = 112
EMBEDDING_SIZE = 150


def detector(model_json):
    """The face detector of a TF.js graph model: RGB 0..255 in, per anchor the score logit,
    box and key points out (the graph's first output; its second, a person head, is left out)."""
    g = Graph(opset=11)
    image = g.input("image", (3, DETECTOR_SIZE, DETECTOR_SIZE))
    x = g.affine(image, 1 / 127.5, -1.0)
    tfjs.convert(g, model_json, {"input": x}, {"Identity": "detections"})
    return g.model("FaceDetector")


def landmarks(w):
    g = Graph()
    face = g.input("face", (3, LANDMARKS_SIZE, LANDMARKS_SIZE))
    x = g.affine(face, 1 / 255, -reference.MEAN_RGB / 255)

    def separable(x, prefix, stride):
        out = g.depthwise_tf(x, w[prefix + "/depthwise_filter"], None, stride)
        return g.conv_tf(out, w[prefix + "/pointwise_filter"], w[prefix + "/bias"])

    def dense_block(x, prefix, first):
        if first:
            out1 = g.relu(g.conv_tf(x, w[prefix + "/conv0/filters"], w[prefix + "/conv0/bias"], 2))
        else:
            out1 = g.relu(separable(x, prefix + "/conv0", 2))
        out2 = separable(out1, prefix + "/conv1", 1)
        sum12 = g.binary("Add", out1, out2)
        out3 = separable(g.relu(sum12), prefix + "/conv2", 1)
        sum123 = g.binary("Add", sum12, out3)
        out4 = separable(g.relu(sum123), prefix + "/conv3", 1)
        return g.relu(g.binary("Add", sum123, out4))

    out = dense_block(x, "dense0", True)
    for i in (1, 2, 3):
        out = dense_block(out, f"dense{i}", False)
    out = g.pool("AveragePool", out, 7, 2)
    g.output(g.dense(out, w["fc/weights"], w["fc/bias"]), "landmarks")
    return g.model("FaceLandmarks68")


def descriptor(g, w):
    """The face-recognition network up to its 128 values, as N x 128 x 1 x 1."""
    face = g.input("face_image", (3, EMBEDDING_SIZE, EMBEDDING_SIZE))
    x = g.affine(face, 1 / 255, -reference.MEAN_RGB / 255)

    def conv_layer(x, prefix, stride, with_relu, padding="same"):
        # The per-channel scale layer folds into the convolution before it.
        scale, shift = w[prefix + "/scale/weights"], w[prefix + "/scale/biases"]
        filters = w[prefix + "/conv/filters"] * scale
        out = g.conv_tf(x, filters, w[prefix + "/conv/bias"] * scale + shift, stride, padding)
        return g.relu(out) if with_relu else out

    def residual(x, prefix):
        out = conv_layer(x, prefix + "/conv1", 1, True)
        out = conv_layer(out, prefix + "/conv2", 1, False)
        return g.relu(g.binary("Add", out, x))

    def residual_down(x, prefix):
        out = conv_layer(x, prefix + "/conv1", 2, True, "valid")
        out = conv_layer(out, prefix + "/conv2", 1, False)
        # 2x2 average pooling that also pads the channels with zeros, as one convolution.
        cin, cout = x.shape[0], out.shape[0]
        pool = np.zeros((cout, cin, 2, 2))
        pool[np.arange(cin), np.arange(cin)] = 0.25
        pooled = g.conv(x, pool, None, 2, "valid")
        if pooled.shape != out.shape:
            out = g.pad_end(out, pooled.shape[1] - out.shape[1], pooled.shape[2] - out.shape[2])
        return g.relu(g.binary("Add", pooled, out))

    out = conv_layer(x, "conv32_down", 2, True, "valid")
    out = g.pool("MaxPool", out, 3, 2)
    for name in ("conv32_1", "conv32_2", "conv32_3"):
        out = residual(out, name)
    out = residual_down(out, "conv64_down")
    for name in ("conv64_1", "conv64_2", "conv64_3"):
        out = residual(out, name)
    out = residual_down(out, "conv128_down")
    for name in ("conv128_1", "conv128_2"):
        out = residual(out, name)
    out = residual_down(out, "conv256_down")
    for name in ("conv256_1", "conv256_2"):
        out = residual(out, name)
    out = residual_down(out, "conv256_down_out")
    out = g.op("GlobalAveragePool", [out.name], (out.shape[0], 1, 1))
    fc = w["fc"]
    return g.conv(out, fc.T.reshape(fc.shape[1], fc.shape[0], 1, 1), None)


def raw_descriptor(w):
    g = Graph()
    x = descriptor(g, w)
    g.output(g.reshape(x, (x.shape[0],)), "descriptor")
    return g.model("FaceDescriptor")


def embedding(w, mu, c):
    """y = [(x - mu) / |x - mu|, c]: centring on the calibration mean and the constant c put
    the fixed cosine threshold where the descriptor separates people."""
    g = Graph()
    x = descriptor(g, w)
    n = x.shape[0]
    z = g.affine(x, 1.0, -np.asarray(mu, np.float64))
    # No LpNormalization in the importer: sum of squares by an all-ones 1x1 convolution,
    # which also spreads the sum over every channel so Div sees equal shapes.
    sum_squares = g.conv(g.binary("Mul", z, z), np.ones((n, n, 1, 1)), None)
    unit = g.binary("Div", z, g.unary("Sqrt", sum_squares))
    append = np.zeros((n + 1, n, 1, 1))
    append[np.arange(n), np.arange(n)] = 1
    bias = np.zeros(n + 1)
    bias[n] = c
    y = g.conv(unit, append, bias)
    g.output(g.reshape(y, (n + 1,)), "embedding")
    return g.model("FaceEmbedding")


def read_calibration(path):
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    mu = np.asarray(data["mu"], np.float64)
    if mu.shape != (128,) or not np.all(np.isfinite(mu)):
        raise ValueError(f"{path}: mu must hold 128 finite numbers")
    return mu, float(data["c"])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--weights", required=True, help="the package's model folder")
    parser.add_argument("--detector", help="the face detector's TF.js model.json")
    parser.add_argument("--out", help="folder for the three networks")
    parser.add_argument("--calibration", help="calibration constants (JSON)")
    parser.add_argument("--descriptor-only", help="write only the uncalibrated descriptor network here")
    args = parser.parse_args()

    recognition = weights.load(args.weights, "face_recognition_model")
    if args.descriptor_only:
        onnx.save(raw_descriptor(recognition), args.descriptor_only)
        return
    if not args.out or not args.calibration or not args.detector:
        parser.error("--detector, --out and --calibration are required")
    mu, c = read_calibration(args.calibration)
    os.makedirs(args.out, exist_ok=True)
    outputs = {
        "FaceDetector.onnx": lambda: detector(args.detector),
        "FaceLandmarks68.onnx": lambda: landmarks(weights.load(args.weights, "face_landmark_68_model")),
        "FaceEmbedding.onnx": lambda: embedding(recognition, mu, c),
    }
    for name, build in outputs.items():
        # Written under a temporary name first so a failed run never leaves a half file.
        path = os.path.join(args.out, name)
        onnx.save(build(), path + ".tmp")
        os.replace(path + ".tmp", path)


if __name__ == "__main__":
    main()
