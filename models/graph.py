"""A small ONNX graph builder limited to what OpenCV 4.6's importer reads correctly:
opset 10 (Clip with attributes) unless a graph needs opset 11's Resize, Gemm with transB=1,
and per-channel constants applied as depthwise 1x1 convolutions (a constant in Sub/Mul/Add is
broadcast wrongly over the batch)."""
import numpy as np
from onnx import TensorProto, checker, helper, numpy_helper

OPSET = 10


def _same_pads(size, kernel, stride):
    out = -(-size // stride)
    total = max((out - 1) * stride + kernel - size, 0)
    return total // 2, total - total // 2


class Tensor:
    """A value in the graph with its NCHW shape (batch left symbolic)."""

    def __init__(self, name, shape):
        self.name = name
        self.shape = tuple(shape)


class Graph:
    def __init__(self, opset=OPSET):
        self.opset = opset
        self.nodes = []
        self.initializers = []
        self.inputs = []
        self.outputs = []
        self._count = 0

    def _name(self, hint):
        self._count += 1
        return f"{hint}_{self._count}"

    def const(self, array, hint="w"):
        name = self._name(hint)
        self.initializers.append(numpy_helper.from_array(np.ascontiguousarray(array, np.float32), name))
        return name

    def const_i64(self, values, hint="shape"):
        name = self._name(hint)
        self.initializers.append(numpy_helper.from_array(np.asarray(values, np.int64), name))
        return name

    def op(self, op_type, inputs, shape, hint=None, **attrs):
        out = self._name(hint or op_type.lower())
        self.nodes.append(helper.make_node(op_type, inputs, [out], **attrs))
        return Tensor(out, shape)

    def input(self, name, shape):
        self.inputs.append(helper.make_tensor_value_info(name, TensorProto.FLOAT, ["N", *shape]))
        return Tensor(name, shape)

    def output(self, tensor, name):
        self.nodes.append(helper.make_node("Identity", [tensor.name], [name]))
        self.outputs.append(helper.make_tensor_value_info(name, TensorProto.FLOAT, ["N", *tensor.shape]))

    def model(self, graph_name):
        graph = helper.make_graph(self.nodes, graph_name, self.inputs, self.outputs, self.initializers)
        model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", self.opset)],
                                  producer_name="trelvane-models")
        model.ir_version = 6
        checker.check_model(model)
        return model

    # Layers --------------------------------------------------------------------------------

    def conv(self, x, weight, bias, stride=1, padding="same", group=1):
        """weight: ONNX layout [out, in/group, kh, kw]; TensorFlow's padding rules, or explicit
        (top, bottom, left, right) pads."""
        kernel = weight.shape[2]
        _, h, w = x.shape
        if padding == "same":
            top, bottom = _same_pads(h, kernel, stride)
            left, right = _same_pads(w, kernel, stride)
        elif padding == "valid":
            top = bottom = left = right = 0
        else:
            top, bottom, left, right = (int(p) for p in padding)
        oh = (h + top + bottom - kernel) // stride + 1
        ow = (w + left + right - kernel) // stride + 1
        if bias is None:
            bias = np.zeros(weight.shape[0])
        return self.op("Conv", [x.name, self.const(weight), self.const(bias, "b")], (weight.shape[0], oh, ow),
                       kernel_shape=[kernel, kernel], strides=[stride, stride],
                       pads=[top, left, bottom, right], group=group)

    def conv_tf(self, x, filters, bias, stride=1, padding="same"):
        """filters in TensorFlow layout [kh, kw, in, out]."""
        return self.conv(x, filters.transpose(3, 2, 0, 1), bias, stride, padding)

    def depthwise_tf(self, x, filters, bias, stride=1, padding="same"):
        """filters in TensorFlow layout [kh, kw, channels, 1]."""
        return self.conv(x, filters.transpose(2, 3, 0, 1), bias, stride, padding, group=filters.shape[2])

    def affine(self, x, scale, shift):
        """x * scale + shift per channel, as a depthwise 1x1 convolution."""
        c = x.shape[0]
        weight = np.broadcast_to(np.asarray(scale, np.float64), (c,)).reshape(c, 1, 1, 1)
        return self.conv(x, weight, np.broadcast_to(np.asarray(shift, np.float64), (c,)), group=c)

    def unary(self, op_type, x, **attrs):
        return self.op(op_type, [x.name], x.shape, **attrs)

    def binary(self, op_type, a, b):
        assert a.shape == b.shape, (a.shape, b.shape)
        return self.op(op_type, [a.name, b.name], a.shape)

    def clip(self, x, low, high):
        if self.opset >= 11:
            raise ValueError("Clip with attributes needs opset 10")
        return self.unary("Clip", x, min=float(low), max=float(high))

    def resize_linear(self, x, size, mode):
        """Bilinear resize to size (h, w); mode is ONNX's coordinate_transformation_mode."""
        if self.opset < 11:
            raise ValueError("Resize with a coordinate mode needs opset 11")
        c, h, w = x.shape
        roi = self.const(np.zeros(0), "roi")
        scales = self.const(np.array([1, 1, size[0] / h, size[1] / w]), "scales")
        return self.op("Resize", [x.name, roi, scales], (c, size[0], size[1]), mode="linear",
                       coordinate_transformation_mode=mode)

    def depth_to_space(self, x, block):
        """TensorFlow's DepthToSpace as a transposed convolution with a 0/1 kernel: OpenCV 4.6
        imports ONNX's DepthToSpace wrongly for a batch of more than one."""
        c, h, w = x.shape
        out = c // (block * block)
        weight = np.zeros((c, out, block, block))
        for i in range(block):
            for j in range(block):
                weight[(i * block + j) * out + np.arange(out), np.arange(out), i, j] = 1
        return self.op("ConvTranspose", [x.name, self.const(weight)], (out, h * block, w * block),
                       kernel_shape=[block, block], strides=[block, block])

    def relu(self, x):
        return self.unary("Relu", x)

    def pool(self, op_type, x, kernel, stride):
        _, h, w = x.shape
        shape = (x.shape[0], (h - kernel) // stride + 1, (w - kernel) // stride + 1)
        return self.op(op_type, [x.name], shape, kernel_shape=[kernel, kernel], strides=[stride, stride])

    def pad_end(self, x, rows, columns):
        c, h, w = x.shape
        return self.op("Pad", [x.name], (c, h + rows, w + columns), mode="constant", value=0.0,
                       pads=[0, 0, 0, 0, 0, 0, rows, columns])

    def concat(self, tensors, axis, shape):
        return self.op("Concat", [t.name for t in tensors], shape, axis=axis)

    def transpose(self, x, perm, shape):
        return self.op("Transpose", [x.name], shape, perm=perm)

    def reshape(self, x, shape):
        return self.op("Reshape", [x.name, self.const_i64([-1, *shape])], shape)

    def dense(self, x, weights, bias):
        """weights [in, out] as TensorFlow keeps them; stored [out, in] for Gemm transB=1."""
        flat = self.op("Flatten", [x.name], (int(np.prod(x.shape)),), axis=1)
        if bias is None:
            bias = np.zeros(weights.shape[1])
        return self.op("Gemm", [flat.name, self.const(weights.T), self.const(bias, "b")], (weights.shape[1],),
                       transB=1)
