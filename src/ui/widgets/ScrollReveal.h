#pragma once

// The smallest change of `currentTop` that shows the span [top, top + height) in a viewport
// `viewportHeight` tall, or the span's top when it is taller than the viewport. Unclamped.
inline int revealedTop(int top, int height, int currentTop, int viewportHeight)
{
    if (top < currentTop || height > viewportHeight)
        return top;
    if (top + height > currentTop + viewportHeight)
        return top + height - viewportHeight;
    return currentTop;
}
