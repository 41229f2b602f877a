"""Reads a weights manifest and its .bin shards into float32 numpy arrays."""
import json
import os

import numpy as np

_DTYPES = {"float32": np.float32, "int32": np.int32}


def load(model_dir, name):
    """Returns {weight name: array} for <name>-weights_manifest.json in model_dir."""
    with open(os.path.join(model_dir, name + "-weights_manifest.json"), encoding="utf-8") as f:
        manifest = json.load(f)
    tensors = {}
    for group in manifest:
        data = b"".join(_read(os.path.join(model_dir, p)) for p in group["paths"])
        offset = 0
        for entry in group["weights"]:
            shape = entry["shape"]
            count = int(np.prod(shape)) if shape else 1
            quant = entry.get("quantization")
            if quant:
                # Quantised values are stored as unsigned bytes: value = q * scale + min.
                if quant["dtype"] != "uint8":
                    raise ValueError(f"{entry['name']}: unsupported quantisation {quant['dtype']}")
                q = np.frombuffer(data, np.uint8, count, offset).astype(np.float64)
                values = q * quant["scale"] + quant["min"]
                offset += count
            else:
                dtype = _DTYPES[entry["dtype"]]
                values = np.frombuffer(data, dtype, count, offset)
                offset += count * np.dtype(dtype).itemsize
            tensors[entry["name"]] = np.asarray(values, np.float32).reshape(shape)
        if offset != len(data):
            raise ValueError(f"{name}: {len(data) - offset} bytes left over after the last weight")
    return tensors


def _read(path):
    with open(path, "rb") as f:
        return f.read()
