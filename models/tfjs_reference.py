"""A plain numpy interpreter of TF.js graph models in TensorFlow's own layout (NHWC) and
padding rules, independent of the ONNX conversion, so that converted graphs can be checked
against it."""
import numpy as np

import reference
import tfjs


def _resize_bilinear(x, size, half_pixel):
    """TensorFlow's ResizeBilinear without align_corners."""
    n, h, w, c = x.shape
    out_h, out_w = size

    def axis(out_size, in_size):
        scale = in_size / out_size
        pos = (np.arange(out_size) + 0.5) * scale - 0.5 if half_pixel else np.arange(out_size) * scale
        low = np.floor(pos)
        frac = pos - low
        lo = np.clip(low.astype(int), 0, in_size - 1)
        hi = np.clip(np.ceil(pos).astype(int), 0, in_size - 1)
        return lo, hi, frac

    y0, y1, fy = axis(out_h, h)
    x0, x1, fx = axis(out_w, w)
    fy = fy[None, :, None, None]
    fx = fx[None, None, :, None]
    top = x[:, y0][:, :, x0] * (1 - fx) + x[:, y0][:, :, x1] * fx
    bottom = x[:, y1][:, :, x0] * (1 - fx) + x[:, y1][:, :, x1] * fx
    return top * (1 - fy) + bottom * fy


def _depth_to_space(x, block):
    n, h, w, c = x.shape
    out = x.reshape(n, h, w, block, block, c // (block * block))
    return out.transpose(0, 1, 3, 2, 4, 5).reshape(n, h * block, w * block, c // (block * block))


def _fused(node, x, bias):
    x = x + bias
    ops = tfjs.fused_ops(node)[1:]
    if ops == ["Relu"]:
        return np.maximum(x, 0)
    if ops == ["Relu6"]:
        return np.clip(x, 0, 6)
    return x


def run(path, inputs, outputs):
    """inputs: {placeholder: NHWC array}; returns [array for each output node name]."""
    nodes, values = tfjs.load(path)
    done = dict(inputs)

    def value(name):
        name = tfjs.source(name)
        if name in done:
            return done[name]
        node = nodes[name]
        args = [value(i) for i in node.get("input", []) if not i.startswith("^")]
        op = node["op"]
        stride = (tfjs.ints(node, "strides") or [1, 1, 1, 1])[1]
        if op == "Const":
            out = values[name]
        elif op in ("Identity",):
            out = args[0]
        elif op == "Pad":
            out = np.pad(args[0], args[1].astype(int))
        elif op == "_FusedConv2D":
            out = _fused(node, reference.conv2d(args[0], args[1], stride, tfjs.text(node, "padding").lower()), args[2])
        elif op == "FusedDepthwiseConv2dNative":
            out = _fused(node, reference.depthwise_conv2d(args[0], args[1], stride, tfjs.text(node, "padding").lower()),
                         args[2])
        elif op == "AddV2":
            out = args[0] + args[1]
        elif op == "Relu":
            out = np.maximum(args[0], 0)
        elif op == "ResizeBilinear":
            out = _resize_bilinear(args[0], [int(v) for v in args[1]], tfjs.number(node, "half_pixel_centers", "b", False))
        elif op == "DepthToSpace":
            out = _depth_to_space(args[0], int(tfjs.number(node, "block_size", "i")))
        elif op == "Shape":
            out = np.array(args[0].shape, np.int64)
        elif op == "StridedSlice":
            out = args[0][int(args[1][0]):int(args[2][0]):int(args[3][0])]
            if int(tfjs.number(node, "shrink_axis_mask", "i", "0")) & 1:
                out = out[0]
        elif op == "Pack":
            out = np.array([int(np.asarray(a).reshape(-1)[0]) for a in args], np.int64)
        elif op == "Reshape":
            out = args[0].reshape([int(v) for v in args[1]])
        elif op == "ConcatV2":
            out = np.concatenate(args[:-1], int(args[-1]))
        else:
            raise tfjs.UnsupportedGraph(f"unsupported graph op {op} (node {name})")
        done[name] = out
        return out

    return [value(n) for n in outputs]
