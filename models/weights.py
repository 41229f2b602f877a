"""Reads a weights manifest and its .bin shards into numpy arrays (float32, or int32 for
integer constants)."""
import json
import os

import numpy as np

_DTYPES = {"float32": np.float32, "int32": np.int32}


def load(model_dir, name):
    """Returns {weight name: array} for <name>-weights_manifest.json in model_dir."""
    with open(os.path.join(model_dir, name + "-weights_manifest.json"), encoding="utf-8") as f:
        return from_manifest(json.load(f), model_dir, name)


def from_manifest(manifest, model_dir, name):
    """Returns {weight name: array} for a parsed manifest whose shard paths are relative to model_dir."""
    tensors = {}
    for group in manifest:
        data = b"".join(_read(os.path.join(model_dir, p)) for p in group["paths"])
        offset = 0
        for entry in group["weights"]:
            shape = entry["shape"]
            count = int(np.prod(shape)) if shape else 1
            quant = entry.get("quantization")
            if count * _stored_size(entry) > len(data) - offset:
                raise ValueError(f"{name}: the weight shards end inside {entry['name']}")
            if quant and quant["dtype"] == "float16":
                values = np.frombuffer(data, np.float16, count, offset)
                offset += count * 2
            elif quant:
                # Quantised values are stored as unsigned bytes: value = q * scale + min.
                if quant["dtype"] != "uint8":
                    raise ValueError(f"{entry['name']}: unsupported quantisation {quant['dtype']}")
                q = np.frombuffer(data, np.uint8, count, offset).astype(np.float64)
                values = q * quant["scale"] + quant["min"]
                offset += count
            else:
                dtype = _dtype(entry)
                values = np.frombuffer(data, dtype, count, offset)
                offset += count * np.dtype(dtype).itemsize
            kind = np.int32 if entry["dtype"] == "int32" and not quant else np.float32
            tensors[entry["name"]] = np.asarray(values, kind).reshape(shape)
        if offset != len(data):
            raise ValueError(f"{name}: {len(data) - offset} bytes left over after the last weight")
    return tensors


def _dtype(entry):
    if entry["dtype"] not in _DTYPES:
        raise ValueError(f"{entry['name']}: unsupported weight type {entry['dtype']}")
    return _DTYPES[entry["dtype"]]


def _stored_size(entry):
    quant = entry.get("quantization")
    if quant:
        return {"float16": 2, "uint8": 1}.get(quant["dtype"], 1)
    return np.dtype(_dtype(entry)).itemsize


def _read(path):
    with open(path, "rb") as f:
        return f.read()
