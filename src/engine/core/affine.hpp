#pragma once
// A 3x4 affine matrix kept as three rows: the bottom row of a pose matrix is always (0, 0, 0, 1), so
// storing it is wasted memory and multiplying by it wasted work. Row form keeps each product a few
// four-wide multiply-adds, written with the compiler's vector types so that they stay four-wide.
#include <cstring>

#include "engine/core/math.hpp"

namespace engine::math {

using Float4 = float __attribute__((vector_size(16)));

struct Affine {
  Float4 r0{1, 0, 0, 0}, r1{0, 1, 0, 0}, r2{0, 0, 1, 0};

  static Affine fromTrs(const Vec3& p, const Quat& q, const Vec3& s) {
    // Columns of the rotation, scaled per axis, laid out as rows.
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    Affine a;
    a.r0 = Float4{(1 - 2 * (yy + zz)) * s.x, 2 * (xy - wz) * s.y, 2 * (xz + wy) * s.z, p.x};
    a.r1 = Float4{2 * (xy + wz) * s.x, (1 - 2 * (xx + zz)) * s.y, 2 * (yz - wx) * s.z, p.y};
    a.r2 = Float4{2 * (xz - wy) * s.x, 2 * (yz + wx) * s.y, (1 - 2 * (xx + yy)) * s.z, p.z};
    return a;
  }

  Mat4 toMat4() const {
    return Mat4(Vec4(r0[0], r1[0], r2[0], 0), Vec4(r0[1], r1[1], r2[1], 0), Vec4(r0[2], r1[2], r2[2], 0),
                Vec4(r0[3], r1[3], r2[3], 1));
  }
};

// out = parent * local for a pose matrix `parent` (bottom row 0, 0, 0, 1). Every input is read before
// `out` is written, so `out` may alias `parent`.
inline void multiply(const Mat4& parent, const Affine& local, Mat4& out) {
  Float4 c0, c1, c2, c3;
  std::memcpy(&c0, &parent[0], sizeof c0);
  std::memcpy(&c1, &parent[1], sizeof c1);
  std::memcpy(&c2, &parent[2], sizeof c2);
  std::memcpy(&c3, &parent[3], sizeof c3);
  const Float4 r0 = local.r0, r1 = local.r1, r2 = local.r2;
  const Float4 o0 = c0 * r0[0] + c1 * r1[0] + c2 * r2[0];
  const Float4 o1 = c0 * r0[1] + c1 * r1[1] + c2 * r2[1];
  const Float4 o2 = c0 * r0[2] + c1 * r1[2] + c2 * r2[2];
  const Float4 o3 = c0 * r0[3] + c1 * r1[3] + c2 * r2[3] + c3;
  std::memcpy(&out[0], &o0, sizeof o0);
  std::memcpy(&out[1], &o1, sizeof o1);
  std::memcpy(&out[2], &o2, sizeof o2);
  std::memcpy(&out[3], &o3, sizeof o3);
}

}  // namespace engine::math
