"""Reads a TF.js graph model (model.json plus its weight shards) and writes its graph into the
ONNX graph builder, op by op, in the forms OpenCV 4.6's importer runs: NCHW images, TensorFlow's
asymmetric SAME padding and explicit Pad layers written as convolution pads, and an opset-11
Resize for bilinear upsampling. An op outside the small set these detectors use is refused by
name rather than guessed at."""
import base64
import json
import os

import numpy as np

import weights


class UnsupportedGraph(ValueError):
    pass


def load(path):
    """(nodes by name, weights by name) of the model.json at path."""
    with open(path, encoding="utf-8") as f:
        model = json.load(f)
    if model.get("format") != "graph-model":
        raise UnsupportedGraph(f"{path}: not a TF.js graph model")
    nodes = {n["name"]: n for n in model["modelTopology"]["node"]}
    values = weights.from_manifest(model["weightsManifest"], os.path.dirname(path), os.path.basename(path))
    return nodes, values


def text(node, key, default=None):
    attr = node.get("attr", {}).get(key)
    return base64.b64decode(attr["s"]).decode() if attr and "s" in attr else default


def ints(node, key):
    return [int(v) for v in node.get("attr", {}).get(key, {}).get("list", {}).get("i", [])]


def number(node, key, field, default=None):
    attr = node.get("attr", {}).get(key)
    return attr.get(field, default) if attr else default


def fused_ops(node):
    return [base64.b64decode(s).decode() for s in node.get("attr", {}).get("fused_ops", {}).get("list", {}).get("s", [])]


def source(name):
    """The producing node of an input reference ("node:1" and "^control" forms)."""
    return name.lstrip("^").split(":")[0]


def same_pads(size, kernel, stride):
    out = -(-size // stride)
    total = max((out - 1) * stride + kernel - size, 0)
    return total // 2, total - total // 2


class Image:
    """A 4-D NHWC value of the graph held as an NCHW tensor, with zero padding not yet applied
    (top, bottom, left, right), which the next convolution absorbs."""

    def __init__(self, tensor, pads=(0, 0, 0, 0)):
        self.tensor = tensor
        self.pads = pads


class Sequence:
    """A value of another rank, laid out as TensorFlow lays it out (batch first)."""

    def __init__(self, tensor):
        self.tensor = tensor


class Converter:
    def __init__(self, graph, nodes, values):
        self.g = graph
        self.nodes = nodes
        self.values = values
        self.done = {}

    def value(self, name):
        name = source(name)
        if name not in self.done:
            if name not in self.nodes:
                raise UnsupportedGraph(f"the graph refers to a missing node {name}")
            node = self.nodes[name]
            handler = getattr(self, "op_" + node["op"].lstrip("_"), None)
            if handler is None:
                raise UnsupportedGraph(f"unsupported graph op {node['op']} (node {name})")
            self.done[name] = handler(node, [self.value(i) for i in node.get("input", []) if not i.startswith("^")])
        return self.done[name]

    def image(self, value, node):
        if not isinstance(value, Image):
            raise UnsupportedGraph(f"{node['op']} {node['name']}: expects an image input")
        return value

    def applied(self, value, node):
        """The image's tensor with any pending padding written out."""
        image = self.image(value, node)
        if image.pads == (0, 0, 0, 0):
            return image.tensor
        c, h, w = image.tensor.shape
        weight = np.ones((c, 1, 1, 1))
        return self.g.conv(image.tensor, weight, None, 1, image.pads, group=c)

    def constant(self, value, node):
        if not isinstance(value, np.ndarray):
            raise UnsupportedGraph(f"{node['op']} {node['name']}: expects a constant input")
        return value

    # Ops ------------------------------------------------------------------------------

    def op_Placeholder(self, node, _):
        raise UnsupportedGraph(f"input {node['name']} was not bound")

    def op_Const(self, node, _):
        if node["name"] not in self.values:
            raise UnsupportedGraph(f"constant {node['name']} has no weights")
        return self.values[node["name"]]

    def op_Identity(self, node, inputs):
        return inputs[0]

    def op_Pad(self, node, inputs):
        image = self.image(inputs[0], node)
        pads = self.constant(inputs[1], node).astype(int)
        if pads.shape != (4, 2) or pads[0].any() or pads[3].any():
            raise UnsupportedGraph(f"Pad {node['name']}: only spatial padding is supported")
        t, b, l, r = image.pads
        return Image(image.tensor, (t + pads[1, 0], b + pads[1, 1], l + pads[2, 0], r + pads[2, 1]))

    def _convolution(self, node, inputs, depthwise):
        image = self.image(inputs[0], node)
        filters = self.constant(inputs[1], node)
        if text(node, "data_format", "NHWC") != "NHWC" or any(d != 1 for d in ints(node, "dilations")):
            raise UnsupportedGraph(f"{node['op']} {node['name']}: only NHWC without dilation is supported")
        strides = ints(node, "strides") or [1, 1, 1, 1]
        if strides[1] != strides[2]:
            raise UnsupportedGraph(f"{node['op']} {node['name']}: unequal strides")
        stride = strides[1]
        ops = fused_ops(node)
        if not ops or ops[0] != "BiasAdd" or len(inputs) != 3 or ops[1:] not in ([], ["Relu"], ["Relu6"]):
            raise UnsupportedGraph(f"{node['op']} {node['name']}: unsupported fused ops {ops}")
        bias = self.constant(inputs[2], node)
        kernel_h, kernel_w = filters.shape[:2]
        if kernel_h != kernel_w:
            raise UnsupportedGraph(f"{node['op']} {node['name']}: non-square kernel")
        _, h, w = image.tensor.shape
        t, b, l, r = image.pads
        padding = text(node, "padding")
        if padding == "SAME":
            top, bottom = same_pads(h + t + b, kernel_h, stride)
            left, right = same_pads(w + l + r, kernel_w, stride)
            t, b, l, r = t + top, b + bottom, l + left, r + right
        elif padding != "VALID":
            raise UnsupportedGraph(f"{node['op']} {node['name']}: unsupported padding {padding}")
        if depthwise:
            if filters.shape[3] != 1:
                raise UnsupportedGraph(f"{node['op']} {node['name']}: channel multiplier {filters.shape[3]}")
            out = self.g.depthwise_tf(image.tensor, filters, bias, stride, (t, b, l, r))
        else:
            out = self.g.conv_tf(image.tensor, filters, bias, stride, (t, b, l, r))
        if ops[1:] == ["Relu"]:
            out = self.g.relu(out)
        elif ops[1:] == ["Relu6"]:
            out = self.g.clip(out, 0, 6)
        return Image(out)

    def op_FusedConv2D(self, node, inputs):
        return self._convolution(node, inputs, depthwise=False)

    def op_FusedDepthwiseConv2dNative(self, node, inputs):
        return self._convolution(node, inputs, depthwise=True)

    def op_AddV2(self, node, inputs):
        a, b = (self.applied(v, node) for v in inputs)
        if a.shape != b.shape:
            raise UnsupportedGraph(f"AddV2 {node['name']}: broadcasting {a.shape} and {b.shape}")
        return Image(self.g.binary("Add", a, b))

    def op_Relu(self, node, inputs):
        return Image(self.g.relu(self.applied(inputs[0], node)))

    def op_ResizeBilinear(self, node, inputs):
        x = self.applied(inputs[0], node)
        size = [int(v) for v in self.constant(inputs[1], node)]
        half_pixel = number(node, "half_pixel_centers", "b", False)
        if number(node, "align_corners", "b", False):
            raise UnsupportedGraph(f"ResizeBilinear {node['name']}: align_corners is not supported")
        mode = "half_pixel" if half_pixel else "asymmetric"
        return Image(self.g.resize_linear(x, size, mode))

    def op_DepthToSpace(self, node, inputs):
        x = self.applied(inputs[0], node)
        block = int(number(node, "block_size", "i"))
        if text(node, "data_format", "NHWC") != "NHWC":
            raise UnsupportedGraph(f"DepthToSpace {node['name']}: only NHWC")
        return Image(self.g.depth_to_space(x, block))

    def op_Shape(self, node, inputs):
        value = inputs[0]
        if isinstance(value, Image):
            c, h, w = self.applied(value, node).shape
            return [None, h, w, c]
        if isinstance(value, Sequence):
            return [None, *value.tensor.shape]
        raise UnsupportedGraph(f"Shape {node['name']}: of a constant")

    def op_StridedSlice(self, node, inputs):
        shape = inputs[0]
        if not isinstance(shape, list):
            raise UnsupportedGraph(f"StridedSlice {node['name']}: only of a shape")
        begin, end, step = (self.constant(v, node).astype(int) for v in inputs[1:4])
        if len(begin) != 1 or any(number(node, k, "i", "0") != "0" for k in ("ellipsis_mask", "new_axis_mask")):
            raise UnsupportedGraph(f"StridedSlice {node['name']}: only one plain axis")
        start = None if int(number(node, "begin_mask", "i", "0")) & 1 else int(begin[0])
        stop = None if int(number(node, "end_mask", "i", "0")) & 1 else int(end[0])
        if int(number(node, "shrink_axis_mask", "i", "0")) & 1:
            return shape[start]
        return shape[start:stop:int(step[0])]

    def op_Pack(self, node, inputs):
        if int(number(node, "axis", "i", "0")) != 0:
            raise UnsupportedGraph(f"Pack {node['name']}: only along axis 0")
        out = []
        for v in inputs:
            if isinstance(v, np.ndarray) and v.size == 1:
                out.append(int(v.reshape(-1)[0]))
            elif v is None or isinstance(v, int):
                out.append(v)
            else:
                raise UnsupportedGraph(f"Pack {node['name']}: only of whole numbers")
        return out

    def op_Reshape(self, node, inputs):
        value, shape = inputs
        if isinstance(shape, np.ndarray):
            shape = [int(v) for v in shape]
        if not shape or shape[0] not in (None, -1) or None in shape[1:]:
            raise UnsupportedGraph(f"Reshape {node['name']}: the batch must stay the first axis")
        if isinstance(value, Image):
            nchw = self.applied(value, node)
            c, h, w = nchw.shape
            tensor = self.g.transpose(nchw, [0, 2, 3, 1], (h, w, c))
        elif isinstance(value, Sequence):
            tensor = value.tensor
        else:
            raise UnsupportedGraph(f"Reshape {node['name']}: of a constant")
        rest = list(shape[1:])
        count = int(np.prod(tensor.shape))
        if rest.count(-1) > 1:
            raise UnsupportedGraph(f"Reshape {node['name']}: more than one unknown size")
        if -1 in rest:
            known = int(np.prod([v for v in rest if v != -1]))
            rest[rest.index(-1)] = count // known
        if int(np.prod(rest)) != count:
            raise UnsupportedGraph(f"Reshape {node['name']}: {tensor.shape} cannot become {rest}")
        return Sequence(self.g.reshape(tensor, tuple(rest)))

    def op_ConcatV2(self, node, inputs):
        *parts, axis = inputs
        axis = int(self.constant(axis, node))
        if all(isinstance(p, Sequence) for p in parts):
            tensors = [p.tensor for p in parts]
            rank = len(tensors[0].shape) + 1
            axis = axis % rank
            if axis == 0 or any(len(t.shape) + 1 != rank for t in tensors):
                raise UnsupportedGraph(f"ConcatV2 {node['name']}: along the batch or of mixed ranks")
            shape = list(tensors[0].shape)
            shape[axis - 1] = sum(t.shape[axis - 1] for t in tensors)
            return Sequence(self.g.concat(tensors, axis, tuple(shape)))
        if all(isinstance(p, Image) for p in parts) and axis in (3, -1):
            tensors = [self.applied(p, node) for p in parts]
            c = sum(t.shape[0] for t in tensors)
            return Image(self.g.concat(tensors, 1, (c, *tensors[0].shape[1:])))
        raise UnsupportedGraph(f"ConcatV2 {node['name']}: unsupported inputs")


def convert(graph, path, bindings, outputs):
    """Writes the graph at path into graph. bindings: {placeholder name: NCHW Tensor};
    outputs: {graph node name: output name}. Returns {output name: Tensor}."""
    nodes, values = load(path)
    converter = Converter(graph, nodes, values)
    for name, tensor in bindings.items():
        if name not in nodes or nodes[name]["op"] != "Placeholder":
            raise UnsupportedGraph(f"{path}: no input named {name}")
        converter.done[name] = Image(tensor)
    result = {}
    for node_name, out_name in outputs.items():
        value = converter.value(node_name)
        tensor = value.tensor if isinstance(value, Sequence) else converter.applied(value, nodes[node_name])
        graph.output(tensor, out_name)
        result[out_name] = tensor
    return result
