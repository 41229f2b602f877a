#!/usr/bin/python3
"""Turns the face-api weights into the three ONNX networks the application runs.

    convert.py --weights <package>/model --calibration calibration.json --out <dir>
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
import weights  # noqa: E402
from graph import Graph  # noqa: E402

DETECTOR_SIZE = 512
LANDMARKS_SIZE = 112
EMBEDDING_SIZE = 150


def detector(w):
    g = Graph()
    image = g.input("image", (3, DETECTOR_SIZE, DETECTOR_SIZE))
    x = g.affine(image, 1 / 127.5, -1.0)

    def pointwise(x, prefix, stride):
        out = g.conv_tf(x, w[prefix + "/weights"], w[prefix + "/convolution_bn_offset"], stride)
        return g.clip(out, 0, 6)

    def depthwise(x, prefix, stride):
        bn = prefix + "/BatchNorm/"
        scale = w[bn + "gamma"] / np.sqrt(w[bn + "moving_variance"].astype(np.float64) + reference.BN_EPSILON)
        filters = w[prefix + "/depthwise_weights"] * scale[None, None, :, None]
        out = g.depthwise_tf(x, filters, w[bn + "beta"] - w[bn + "moving_mean"] * scale, stride)
        return g.clip(out, 0, 6)

    out = pointwise(x, "MobilenetV1/Conv2d_0_pointwise", 2)
    conv11 = None
    for i in range(1, 14):
        out = depthwise(out, f"MobilenetV1/Conv2d_{i}_depthwise", 2 if i in (2, 4, 6, 12) else 1)
        out = pointwise(out, f"MobilenetV1/Conv2d_{i}_pointwise", 1)
        if i == 11:
            conv11 = out
    features = [conv11, out]
    p = out
    for i in range(8):
        p = pointwise(p, f"Prediction/Conv2d_{i}_pointwise", 2 if i % 2 else 1)
        if i % 2:
            features.append(p)

    # One 1x1 convolution per box coordinate and one for the face class, each laid out as
    # one value per anchor in the package's order (row, column, anchor).
    def per_anchor(feature, filters, bias, channels):
        conv = g.conv_tf(feature, filters[..., channels], bias[channels])
        a, h, wd = conv.shape
        nhwc = g.transpose(conv, [0, 2, 3, 1], (h, wd, a))
        return g.reshape(nhwc, (h * wd * a, 1, 1))

    columns = {k: [] for k in ("ty", "tx", "th", "tw", "face")}
    for i, f in enumerate(features):
        prefix = f"Prediction/BoxPredictor_{i}/"
        enc_w, enc_b = w[prefix + "BoxEncodingPredictor/weights"], w[prefix + "BoxEncodingPredictor/biases"]
        cls_w, cls_b = w[prefix + "ClassPredictor/weights"], w[prefix + "ClassPredictor/biases"]
        anchors = enc_w.shape[3] // 4
        for k, name in enumerate(("ty", "tx", "th", "tw")):
            columns[name].append(per_anchor(f, enc_w, enc_b, np.arange(anchors) * 4 + k))
        columns["face"].append(per_anchor(f, cls_w, cls_b, np.arange(anchors) * 3 + 1))
    count = sum(t.shape[0] for t in columns["face"])
    merged = {k: g.concat(v, 1, (count, 1, 1)) for k, v in columns.items()}

    anchors = w["Output/extra_dim"][0].astype(np.float64)
    if anchors.shape[0] != count:
        raise ValueError(f"{anchors.shape[0]} anchors for {count} predictions")
    size = anchors[:, 2:] - anchors[:, :2]
    centre = anchors[:, :2] + size / 2
    # Variances 10, 10, 5, 5; exp(t / 5) * size / 2 is written exp(t / 5 + log(size / 2)).
    yc = g.affine(merged["ty"], size[:, 0] / 10, centre[:, 0])
    xc = g.affine(merged["tx"], size[:, 1] / 10, centre[:, 1])
    hh = g.unary("Exp", g.affine(merged["th"], 0.2, np.log(size[:, 0] / 2)))
    hw = g.unary("Exp", g.affine(merged["tw"], 0.2, np.log(size[:, 1] / 2)))
    corners = [g.binary("Sub", yc, hh), g.binary("Sub", xc, hw), g.binary("Add", yc, hh), g.binary("Add", xc, hw)]
    boxes = g.concat(corners, 2, (count, 4, 1))
    g.output(g.reshape(boxes, (count, 4)), "boxes")
    g.output(g.reshape(g.unary("Sigmoid", merged["face"]), (count,)), "scores")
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
    parser.add_argument("--out", help="folder for the three networks")
    parser.add_argument("--calibration", help="calibration constants (JSON)")
    parser.add_argument("--descriptor-only", help="write only the uncalibrated descriptor network here")
    args = parser.parse_args()

    recognition = weights.load(args.weights, "face_recognition_model")
    if args.descriptor_only:
        onnx.save(raw_descriptor(recognition), args.descriptor_only)
        return
    if not args.out or not args.calibration:
        parser.error("--out and --calibration are required")
    mu, c = read_calibration(args.calibration)
    os.makedirs(args.out, exist_ok=True)
    outputs = {
        "FaceDetector.onnx": lambda: detector(weights.load(args.weights, "ssd_mobilenetv1_model")),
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
