// elemgeom/constants.cpp: the library's constants area ELCONS (filled once at start-up by CNST30) and the
// Gauss-Legendre table of GAUS30. Values are stored as listed; fractions are the nearest 8-byte reals.
#include <cstddef>

#include "elemgeom/elemgeom.hpp"

namespace elemgeom {

ELCONS& elcons() {
  static ELCONS area;
  return area;
}

void CNST30() {
  // Entry k (1-based) of the area is values[k - 1]. Entries 45, 46, 70 to 72 and 82 to 84 are stored with
  // the digits listed, not as the exact rule values.
  static constexpr double values[91] = {
      3.141592653589793, 0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0,          // 1-11
      1.0 / 2, 1.0 / 3, 1.0 / 4, 1.0 / 5, 1.0 / 6, 1.0 / 8, 1.0 / 15, 1.0 / 20,      // 12-19
      0.6, 1.5, 5.0 / 9, 8.0 / 9, 0.075, 0.225, 1.0 / 24, 0.4, 0.1, 0.01,            // 20-29
      1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8, 1e-10, 1e-12, 1e-15, 1e-17, 1e-20,        // 30-40
      10.0, 100.0, 1000.0, 100000.0,                                                  // 41-44
      0.585410196625, 0.138196601125,                                                 // 45-46
      0.5773502691896257, 1.0,                                                        // 47-48
      0.7745966692414834, 0.0, 5.0 / 9, 8.0 / 9,                                      // 49-52
      0.8611363115940526, 0.33998104358485626, 0.34785484513745385, 0.6521451548625461,  // 53-56
      0.906179845938664, 0.5384693101056831, 0.0, 0.23692688505618908, 0.47862867049936647,
      0.5688888888888889,                                                             // 57-62
      25.0 / 81, 40.0 / 81, 64.0 / 81,                                                // 63-65
      25.0 / 96, 0.28125, -0.5625, 25.0 / 48,                                         // 66-69
      0.65902762, 0.23193337, 0.10903901,                                             // 70-72
      0.3, 1.0 / 30,                                                                  // 73-74
      0.8168475729804585, 0.09157621350977073, 0.1081030181680702, 0.4459484909159649,
      0.1099517436553218, 0.2233815896780115,                                         // 75-80
      0.375, 0.7367125, 0.23793237, 0.02535513, 5.0 / 48,                             // 81-85
      0.7974269853530873, 0.10128650732345634, 0.12593918054482714, 0.05971587178976982,
      0.4701420641051151, 0.1323941527885062};                                        // 86-91
  ELCONS& c = elcons();
  for (std::size_t k = 0; k < 91; ++k) c.C[k] = values[k];
}

void GAUS30(RealsOut X, RealsOut W, I4 N) {
  // Points in descending order, each weight beside its point.
  static constexpr double x2[2] = {0.5773502691896257, -0.5773502691896257};
  static constexpr double w2[2] = {1.0, 1.0};
  static constexpr double x3[3] = {0.7745966692414834, 0.0, -0.7745966692414834};
  static constexpr double w3[3] = {5.0 / 9, 8.0 / 9, 5.0 / 9};
  static constexpr double x4[4] = {0.8611363115940526, 0.33998104358485626, -0.33998104358485626,
                                   -0.8611363115940526};
  static constexpr double w4[4] = {0.34785484513745385, 0.6521451548625461, 0.6521451548625461,
                                   0.34785484513745385};
  const double* x = nullptr;
  const double* w = nullptr;
  switch (N) {
    case 2: x = x2; w = w2; break;
    case 3: x = x3; w = w3; break;
    case 4: x = x4; w = w4; break;
    default: return;
  }
  const std::size_t n = static_cast<std::size_t>(N);
  if (X.size() < n || W.size() < n) return;  // caller's arrays too short: store nothing
  for (std::size_t k = 0; k < n; ++k) {
    X[k] = x[k];
    W[k] = w[k];
  }
}

}  // namespace elemgeom
