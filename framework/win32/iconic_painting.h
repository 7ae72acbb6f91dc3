#pragma once
// A minimised window draws its icon centred in its client area.

namespace backend {

struct IconOrigin {
    int x;
    int y;
};

// x = (client width - icon width + 1) / 2, y likewise: signed divisions that truncate
// toward zero.
IconOrigin IconicIconOrigin(int clientWidth, int clientHeight, int iconWidth, int iconHeight);

} // namespace backend
