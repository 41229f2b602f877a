"""Plain numpy forward passes of the landmark and face-recognition networks, written from the package's layer
definitions (NHWC, TensorFlow padding rules) and independent of the ONNX graph builder,
so that the converted graphs can be checked against them."""
import numpy as np

MEAN_RGB = np.array([122.782, 117.001, 104.298])


def _same_pads(size, kernel, stride):
    out = -(-size // stride)
    total = max((out - 1) * stride + kernel - size, 0)
    return total // 2, total - total // 2


def _pad_for(x, kernel, stride, padding):
    if padding == "valid":
        return x
    top, bottom = _same_pads(x.shape[1], kernel, stride)
    left, right = _same_pads(x.shape[2], kernel, stride)
    return np.pad(x, ((0, 0), (top, bottom), (left, right), (0, 0)))


def _windows(x, kernel, stride):
    """Yields (dy, dx, strided view) for every kernel offset."""
    oh = (x.shape[1] - kernel) // stride + 1
    ow = (x.shape[2] - kernel) // stride + 1
    for dy in range(kernel):
        for dx in range(kernel):
            yield dy, dx, x[:, dy:dy + stride * (oh - 1) + 1:stride, dx:dx + stride * (ow - 1) + 1:stride, :]


def conv2d(x, filters, stride, padding):
    """filters: [kh, kw, in, out]."""
    x = _pad_for(x, filters.shape[0], stride, padding)
    out = None
    for dy, dx, view in _windows(x, filters.shape[0], stride):
        term = view @ filters[dy, dx]
        out = term if out is None else out + term
    return out


def depthwise_conv2d(x, filters, stride, padding):
    """filters: [kh, kw, channels, 1]."""
    x = _pad_for(x, filters.shape[0], stride, padding)
    out = None
    for dy, dx, view in _windows(x, filters.shape[0], stride):
        term = view * filters[dy, dx, :, 0]
        out = term if out is None else out + term
    return out


def pool(x, kernel, stride, reduce):
    views = [v for _, _, v in _windows(x, kernel, stride)]
    return reduce(np.stack(views), axis=0)


def relu(x):
    return np.maximum(x, 0)


# 68-point landmarks --------------------------------------------------------------------

def landmarks(w, faces):
    """faces: N x 112 x 112 x 3, RGB 0..255. Returns N x 136 (x, y in 0..1 of the input)."""
    x = (faces - MEAN_RGB) / 255

    def separable(x, prefix, stride):
        out = depthwise_conv2d(x, w[prefix + "/depthwise_filter"], stride, "same")
        return conv2d(out, w[prefix + "/pointwise_filter"], 1, "same") + w[prefix + "/bias"]

    def dense_block(x, prefix, first):
        if first:
            out1 = relu(conv2d(x, w[prefix + "/conv0/filters"], 2, "same") + w[prefix + "/conv0/bias"])
        else:
            out1 = relu(separable(x, prefix + "/conv0", 2))
        out2 = separable(out1, prefix + "/conv1", 1)
        out3 = separable(relu(out1 + out2), prefix + "/conv2", 1)
        out4 = separable(relu(out1 + out2 + out3), prefix + "/conv3", 1)
        return relu(out1 + out2 + out3 + out4)

    out = dense_block(x, "dense0", True)
    for i in (1, 2, 3):
        out = dense_block(out, f"dense{i}", False)
    out = pool(out, 7, 2, np.mean)
    return out.reshape(out.shape[0], -1) @ w["fc/weights"] + w["fc/bias"]


# Face descriptor -----------------------------------------------------------------------

def descriptor(w, faces):
    """faces: N x 150 x 150 x 3, RGB 0..255. Returns the raw N x 128 descriptors."""
    x = (faces - MEAN_RGB) / 255

    def conv_layer(x, prefix, stride, with_relu, padding="same"):
        out = conv2d(x, w[prefix + "/conv/filters"], stride, padding) + w[prefix + "/conv/bias"]
        out = out * w[prefix + "/scale/weights"] + w[prefix + "/scale/biases"]
        return relu(out) if with_relu else out

    def residual(x, prefix):
        out = conv_layer(x, prefix + "/conv1", 1, True)
        out = conv_layer(out, prefix + "/conv2", 1, False)
        return relu(out + x)

    def residual_down(x, prefix):
        out = conv_layer(x, prefix + "/conv1", 2, True, "valid")
        out = conv_layer(out, prefix + "/conv2", 1, False)
        pooled = pool(x, 2, 2, np.mean)
        if pooled.shape[1] != out.shape[1]:
            out = np.pad(out, ((0, 0), (0, 1), (0, 1), (0, 0)))
        if pooled.shape[3] != out.shape[3]:
            pooled = np.pad(pooled, ((0, 0), (0, 0), (0, 0), (0, out.shape[3] - pooled.shape[3])))
        return relu(pooled + out)

    out = conv_layer(x, "conv32_down", 2, True, "valid")
    out = pool(out, 3, 2, np.max)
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
    return out.mean(axis=(1, 2)) @ w["fc"]


def embedding(w, faces, mu, c):
    """The descriptor centred on mu, scaled to unit length, with c appended."""
    z = descriptor(w, faces) - mu
    z = z / np.linalg.norm(z, axis=1, keepdims=True)
    return np.concatenate([z, np.full((z.shape[0], 1), c)], 1)
