#!/usr/bin/python3
"""Checks each converted network, run by OpenCV as the application runs it, against the
plain numpy forward pass of the same weights: largest difference under 1e-5 of the outputs'
scale (at least 1), and that the TF.js reader refuses what it cannot convert.

    test_conversion.py <package model folder> <detector model.json> <folder with the .onnx files> <onnx_forward>"""
import json
import os
import subprocess
import sys
import tempfile

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import convert  # noqa: E402
import reference  # noqa: E402
import tfjs  # noqa: E402
import tfjs_reference  # noqa: E402
import weights  # noqa: E402

TOLERANCE = 1e-5
BATCH = 2  # more than one image, since batch broadcasting is where importers go wrong


def run_opencv(tool, model, images, names, workdir):
    """images: N x H x W x 3; returns {name: array} from the network run by OpenCV."""
    nchw = np.ascontiguousarray(images.transpose(0, 3, 1, 2), np.float32)
    path = os.path.join(workdir, "input.f32")
    nchw.tofile(path)
    prefix = os.path.join(workdir, "out")
    subprocess.run([tool, model, path, *map(str, nchw.shape), prefix, *names], check=True)
    return {n: np.fromfile(f"{prefix}.{n}.f32", np.float32) for n in names}


def compare(label, got, expected):
    expected = np.asarray(expected, np.float64).reshape(-1)
    if got.shape != expected.shape:
        print(f"{label}: {got.size} values, expected {expected.size}")
        return False
    diff = float(np.max(np.abs(got - expected)))
    ok = diff < TOLERANCE * max(1.0, float(np.max(np.abs(expected)))) and np.all(np.isfinite(got))
    print(f"{label}: max abs diff {diff:.3g} {'ok' if ok else 'FAILED'}")
    return ok


def refused(label, build, expected):
    """build() must raise UnsupportedGraph or ValueError naming expected."""
    try:
        build()
    except ValueError as e:
        ok = expected in str(e)
        print(f"{label}: {e} {'ok' if ok else 'FAILED'}")
        return ok
    print(f"{label}: accepted FAILED")
    return False


def check_refusals(detector_json, tmp):
    """An unknown op is refused by its name; a weight shard cut short is refused too."""
    with open(detector_json, encoding="utf-8") as f:
        model = json.load(f)

    def variant(folder, op, keep):
        """The model with its output op replaced and keep (a fraction) of each shard."""
        os.makedirs(os.path.join(tmp, folder))
        next(n for n in model["modelTopology"]["node"] if n["name"] == "Identity")["op"] = op
        path = os.path.join(tmp, folder, "model.json")
        with open(path, "w", encoding="utf-8") as f:
            json.dump(model, f)
        for shard in model["weightsManifest"][0]["paths"]:
            with open(os.path.join(os.path.dirname(detector_json), shard), "rb") as src:
                data = src.read()
            with open(os.path.join(tmp, folder, shard), "wb") as dst:
                dst.write(data[:int(len(data) * keep)])
        return path

    unknown = variant("unknown", "Erf", 1)
    truncated = variant("truncated", "Identity", 0.5)
    ok = refused("unknown op", lambda: convert.detector(unknown), "unsupported graph op Erf")
    ok &= refused("truncated weights", lambda: convert.detector(truncated), "end inside")
    return ok


def main():
    model_dir, detector_json, onnx_dir, tool = sys.argv[1:5]
    rng = np.random.default_rng(7)
    ok = True
    with tempfile.TemporaryDirectory() as tmp:
        images = rng.uniform(0, 255, (BATCH, convert.DETECTOR_SIZE, convert.DETECTOR_SIZE, 3))
        expected, = tfjs_reference.run(detector_json, {"input": images / 127.5 - 1}, ["Identity"])
        got = run_opencv(tool, os.path.join(onnx_dir, "FaceDetector.onnx"), images, ["detections"], tmp)
        ok &= compare("detector", got["detections"], expected)
        ok &= check_refusals(detector_json, tmp)

        faces = rng.uniform(0, 255, (BATCH, convert.LANDMARKS_SIZE, convert.LANDMARKS_SIZE, 3))
        w = weights.load(model_dir, "face_landmark_68_model")
        got = run_opencv(tool, os.path.join(onnx_dir, "FaceLandmarks68.onnx"), faces, ["landmarks"], tmp)
        ok &= compare("landmarks", got["landmarks"], reference.landmarks(w, faces))

        faces = rng.uniform(0, 255, (BATCH, convert.EMBEDDING_SIZE, convert.EMBEDDING_SIZE, 3))
        w = weights.load(model_dir, "face_recognition_model")
        mu, c = convert.read_calibration(os.path.join(os.path.dirname(os.path.abspath(__file__)), "calibration.json"))
        got = run_opencv(tool, os.path.join(onnx_dir, "FaceEmbedding.onnx"), faces, ["embedding"], tmp)
        ok &= compare("embedding", got["embedding"], reference.embedding(w, faces, mu, c))

        raw = os.path.join(tmp, "FaceDescriptor.onnx")
        import onnx
        onnx.save(convert.raw_descriptor(w), raw)
        got = run_opencv(tool, raw, faces, ["descriptor"], tmp)
        ok &= compare("raw descriptor", got["descriptor"], reference.descriptor(w, faces))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
