// Special functions of the function library: the gamma- and beta-family kernels. The
// evaluators built on them (with derivatives and error reports) are in
// mathnew_evaluators.cpp.
//
// The kernels use their own series and continued fractions: ln Gamma near 1 and 2 by the
// series in zeta(n) - 1, Stirling's series with Bernoulli coefficients for large
// arguments, digamma about its positive zero by a Taylor series in Hurwitz zeta values,
// and the shape derivatives of the incomplete beta ratio by carrying first and second
// derivatives through its continued fraction. The ratio itself, with the error-function
// kernel erfc1, is in mathnew_betaratio.cpp; ln Gamma differences (algdiv, gammaratio)
// and the normal distribution function codyerrf follow the published rationals. Every
// loop is bounded; a kernel that cannot converge says so through its flag.
#include "funclib/mathnew_kernels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "funclib/mathnew.h"

namespace mathnew {

namespace {

constexpr double pi = std::numbers::pi;
constexpr double euler = 0.57721566490153286061;
constexpr double lnsqrt2pi = 0.9189385332046728;  // ln(sqrt(2 pi))

// Bernoulli numbers B2 .. B16, the coefficients of the asymptotic series below.
constexpr double bernoulli[8] = {1.0 / 6,  -1.0 / 30,     1.0 / 42, -1.0 / 30,
                                 5.0 / 66, -691.0 / 2730, 7.0 / 6,  -3617.0 / 510};

// Hurwitz zeta(s, a) for s >= 2, a > 0, by Euler-Maclaurin summation after 10 terms.
double hurwitz(int s, double a) {
  constexpr int n = 10;
  double sum = 0;
  for (int k = 0; k < n; ++k) sum += std::pow(k + a, -s);
  const double na = n + a;
  sum += std::pow(na, 1 - s) / (s - 1) + 0.5 * std::pow(na, -s);
  double rising = s;  // s (s + 1) ... (s + 2j - 2)
  double fact = 2;    // (2j)!
  double power = std::pow(na, -s - 1);
  for (int j = 1; j <= 6; ++j) {
    sum += bernoulli[j - 1] / fact * rising * power;
    rising *= (s + 2 * j - 1) * (s + 2 * j);
    fact *= (2 * j + 1) * (2 * j + 2);
    power /= na * na;
  }
  return sum;
}

// Coefficient tables, computed once.
struct tables {
  static constexpr int nzeta = 40;
  static constexpr int ndigamma = 46;
  double zetam1[nzeta + 1];      // zetam1[n] = zeta(n) - 1, n >= 2
  double digamma[ndigamma + 1];  // Taylor coefficients of psi about its zero
  tables() {
    for (int n = 2; n <= nzeta; ++n) zetam1[n] = hurwitz(n, 2.0);
    constexpr double x0 = 1.4616321449683623;
    for (int k = 1; k <= ndigamma; ++k) {
      const double z = hurwitz(k + 1, x0);
      digamma[k] = (k % 2 == 1) ? z : -z;
    }
  }
};

const tables& tab() {
  static const tables t;
  return t;
}

// ln Gamma(1 + z) for |z| <= 0.5: rlog1(z) - euler z + sum (-1)^n (zeta(n) - 1) z^n / n.
double lngamma1p(double z) {
  const tables& t = tab();
  double sum = 0;
  double zn = z * z;
  for (int n = 2; n <= tables::nzeta; ++n) {
    const double term = t.zetam1[n] * zn / n;
    sum += (n % 2 == 0) ? term : -term;
    zn *= z;
  }
  return rlog1(z) - euler * z + sum;
}

// The remainder of Stirling's formula for ln Gamma(x), x >= 8.
double stirlingdel(double x) {
  const double r = 1 / (x * x);
  double sum = 0;
  for (int k = 7; k >= 0; --k) sum = sum * r + bernoulli[k] / ((2 * k + 2) * (2 * k + 1));
  return sum / x;
}

// sin(pi x) and cot(pi x) with the argument reduced to the nearest integer first.
double sinpi(double x) {
  const double n = std::round(x);
  const double s = std::sin(pi * (x - n));
  return std::fmod(n, 2.0) == 0 ? s : -s;
}
double cotpi(double x) {
  const double r = x - std::round(x);
  return std::cos(pi * r) / std::sin(pi * r);
}

bool isnonposint(double x) { return x <= 0 && x == std::round(x); }

// Gamma(x) for 0 < x <= 171.624, x not tiny.
double gammapos(double x) {
  if (x >= 12) {
    // x^(x - 0.5) e^-x sqrt(2 pi) e^del, the power split so that nothing overflows.
    const double h = std::pow(x, 0.5 * (x - 0.5));
    return h * std::exp(-x) * h * std::exp(lnsqrt2pi + stirlingdel(x));
  }
  double num = 1;
  double den = 1;
  double t = x;
  while (t > 1.5) {
    t -= 1;
    num *= t;
  }
  while (t < 0.5) {
    den *= t;
    t += 1;
  }
  return std::exp(lngamma1p(t - 1)) * num / den;
}

// Digamma for x > 0.
double psipos(double x) {
  if (x >= 10) {
    const double r = 1 / (x * x);
    double sum = 0;
    for (int k = 7; k >= 0; --k) sum = sum * r + bernoulli[k] / (2 * k + 2);
    return std::log(x) - 0.5 / x - sum * r;
  }
  if (x < 1) return psipos(x + 1) - 1 / x;
  double shift = 0;
  while (x > 2) {
    x -= 1;
    shift += 1 / x;
  }
  // Taylor series about the positive zero, the zero taken in three parts.
  const double d = ((x - 1.4616321446374059) - 3.309564688275257e-10) - 9.016312093258695e-20;
  const tables& t = tab();
  double sum = 0;
  for (int k = tables::ndigamma; k >= 1; --k) sum = (sum + t.digamma[k]) * d;
  return sum + shift;
}

// Trigamma for x > 0, to full precision.
double trigammapos(double x) {
  double sum = 0;
  while (x < 10) {
    sum += 1 / (x * x);
    x += 1;
  }
  const double r = 1 / (x * x);
  double series = 0;
  for (int k = 7; k >= 0; --k) series = series * r + bernoulli[k];
  return sum + 1 / x + 0.5 * r + series * r / x;
}

// A value with its first and second derivative in one parameter.
struct dual1 {
  double v = 0, d = 0, dd = 0;
};
dual1 operator+(dual1 a, dual1 b) { return {a.v + b.v, a.d + b.d, a.dd + b.dd}; }
dual1 operator-(dual1 a, dual1 b) { return {a.v - b.v, a.d - b.d, a.dd - b.dd}; }
dual1 operator*(dual1 a, dual1 b) {
  return {a.v * b.v, a.d * b.v + a.v * b.d, a.dd * b.v + 2 * a.d * b.d + a.v * b.dd};
}
dual1 operator*(double s, dual1 a) { return {s * a.v, s * a.d, s * a.dd}; }
dual1 inverse(dual1 a) {
  const double w = 1 / a.v;
  return {w, -a.d * w * w, (2 * a.d * a.d * w - a.dd) * w * w};
}
dual1 operator/(dual1 a, dual1 b) { return a * inverse(b); }
dual1 exp(dual1 a) {
  const double e = std::exp(a.v);
  return {e, a.d * e, (a.dd + a.d * a.d) * e};
}

}  // namespace

// ---------------------------------------------------------------- gamma family

double gamma(double x) {
  if (std::isnan(x)) return x;
  if (isnonposint(x)) return kernel_inf;
  if (std::fabs(x) < kernel_xmin) return x > 0 ? kernel_inf : -kernel_inf;
  if (x > 0) {
    if (x < kernel_eps) return 1 / x;
    if (x > 171.624) return kernel_inf;
    return gammapos(x);
  }
  const double reflect = pi / sinpi(x);
  if (1 - x > 171.624) return reflect / kernel_inf;
  return reflect / gammapos(1 - x);
}

double gammaex(double x, int& flag) {
  flag = 0;
  if (std::isnan(x)) return x;
  if (std::fabs(x) < kernel_xmin || isnonposint(x)) {
    flag = 2;
    return 0;
  }
  if (x > 0) {
    if (x < kernel_eps) return 1 / x;
    if (x > 171.624) {
      flag = 1;
      return kernel_inf;
    }
    return gammapos(x);
  }
  if (1 - x > 171.624) return 0;  // the value underflows
  return pi / sinpi(x) / gammapos(1 - x);
}

double lngamma(double x) {
  if (std::isnan(x)) return x;
  if (x <= 0 || x > 2.55e305) return kernel_inf;
  if (x <= kernel_eps) return -std::log(x);
  if (x < 0.5) return lngamma1p(x) - std::log(x);
  if (x <= 1.5) return lngamma1p(x - 1);
  if (x <= 2.5) return std::log1p(x - 2) + lngamma1p(x - 2);
  if (x < 12) {
    double prod = 1;
    while (x > 2.5) {
      x -= 1;
      prod *= x;
    }
    return std::log(prod) + std::log1p(x - 2) + lngamma1p(x - 2);
  }
  const double stirling = (x - 0.5) * std::log(x) - x + lnsqrt2pi;
  return x > 2.25e76 ? stirling : stirling + stirlingdel(x);
}

double loggammaex(double x) { return lngamma(x); }

double loggammaap1(double a) {
  if (a <= 0.5) return lngamma1p(a);
  return std::log(a) + lngamma1p(a - 1);  // ln Gamma(2 + t) = ln(1 + t) + ln Gamma(1 + t)
}

double gam1(double a) { return std::expm1(-loggammaap1(a)); }

double psi(double x) {
  if (std::isnan(x)) return x;
  if (x <= -4.5e15) return kernel_inf;
  if (std::fabs(x) < kernel_xmin) return x > 0 ? -kernel_inf : kernel_inf;
  if (x < 0.5) {
    if (std::fabs(x) <= 5.8e-9) return psipos(1 - x) - 1 / x;
    if (isnonposint(x)) return kernel_inf;
    return psipos(1 - x) - pi * cotpi(x);
  }
  if (x >= 2.71e14) return std::log(x);
  return psipos(x);
}

double digammaex2(double x, int& flag) {
  flag = 0;
  if (std::isnan(x)) return x;
  if (std::fabs(x) < kernel_xmin || isnonposint(x)) {
    flag = 2;
    return 0;
  }
  if (x <= -1) return psipos(1 - x) - pi * cotpi(x);
  if (x < 0) return psipos(x + 1) - 1 / x;
  return psipos(x);
}

double trigamma(double x, int& flag) {
  constexpr double b2 = 0.1666666667, b4 = -0.03333333333, b6 = 0.02380952381, b8 = -0.03333333333;
  flag = 0;
  if (!(x > 0)) {
    flag = 1;
    return 0;
  }
  if (x <= 1e-4) return 1 / (x * x);
  double z = x;
  double t = 0;
  while (z < 5) {
    t += 1 / (z * z);
    z += 1;
  }
  const double y = 1 / (z * z);
  return t + 0.5 * y + (1 + y * (b2 + y * (b4 + y * (b6 + y * b8)))) / z;
}

double trigammaex3(double x, int& flag) {
  flag = 0;
  if (std::isnan(x)) return x;
  if (std::fabs(x) <= 1e-152) {
    flag = 2;
    return 0;
  }
  if (std::fabs(x) <= 1e-9) return 1 / (x * x);
  if (x < 0) {
    if (isnonposint(x)) {
      flag = 2;
      return 0;
    }
    const double s = pi / sinpi(x);
    return s * s - trigammapos(1 - x);
  }
  return trigammapos(x);
}

void digami(double d[6], double x, double p, double gplog, double gp1log, double psip, double psip1,
            double psidp, double psidp1, int& flag) {
  constexpr double tol = 1e-6;
  constexpr int maxterms = 100;
  flag = 0;
  for (int i = 0; i < 6; ++i) d[i] = 0;
  const double lnx = std::log(x);
  // The density and its x-derivatives do not need the series.
  const double density = std::exp((p - 1) * lnx - x - gplog);
  d[0] = density;
  d[1] = density * ((p - 1) / x - 1);
  d[4] = density * (lnx - psip);
  const dual1 pp{p, 1, 0};
  dual1 result;
  if (x <= 1 || x < p) {
    // P = x^p e^-x / Gamma(p + 1) * sum x^n / ((p + 1) ... (p + n)).
    dual1 term{1, 0, 0};
    dual1 sum = term;
    int n = 1;
    for (; n <= maxterms; ++n) {
      term = term * (dual1{x, 0, 0} / (pp + dual1{static_cast<double>(n), 0, 0}));
      sum = sum + term;
      if (term.v <= tol * sum.v) break;
    }
    if (n > maxterms) {
      flag = 1;
      return;
    }
    const dual1 front = exp(dual1{p * lnx - x - gp1log, lnx - psip1, -psidp1});
    result = front * sum;
  } else {
    // Q = x^p e^-x / Gamma(p) * the continued fraction; P = 1 - Q.
    const dual1 one{1, 0, 0};
    dual1 y = one - pp;
    dual1 z = dual1{x + 1, 0, 0} + y;
    dual1 p1 = one, q1{x, 0, 0}, p2{x + 1, 0, 0}, q2 = z * dual1{x, 0, 0};
    dual1 ratio = p2 / q2;
    bool converged = false;
    for (int c = 1; c <= maxterms && !converged; ++c) {
      y = y + one;
      z = z + dual1{2, 0, 0};
      const dual1 yc = static_cast<double>(c) * y;
      const dual1 pn = p2 * z - p1 * yc;
      const dual1 qn = q2 * z - q1 * yc;
      if (std::fabs(qn.v) >= 1e-30) {
        const dual1 r = pn / qn;
        const double diff = std::fabs(ratio.v - r.v);
        converged = diff <= tol * p && diff <= tol * std::fabs(r.v);
        ratio = r;
      }
      p1 = p2;
      q1 = q2;
      p2 = pn;
      q2 = qn;
      if (std::fabs(pn.v) >= 1e30) {
        p1 = 1e-30 * p1;
        q1 = 1e-30 * q1;
        p2 = 1e-30 * p2;
        q2 = 1e-30 * q2;
      }
    }
    if (!converged) {
      flag = 1;
      return;
    }
    const dual1 front = exp(dual1{p * lnx - x - gplog, lnx - psip, -psidp});
    result = dual1{1, 0, 0} - front * ratio;
  }
  d[2] = result.d;
  d[3] = result.dd;
  d[5] = result.v;
}

namespace {

// ln(Gamma(b) / Gamma(a + b)) for b >= 8 (ALGDIV): the Stirling remainders del(b) - del(a + b)
// by their series in 1/b^2 with sn = (1 - x^n) / (1 - x), and the main terms with
// ln(1 + a/b) from lnonepa.
double lngammaratio(double a, double b, double (*lnonepa)(double)) {
  constexpr double c0 = 0.833333333333333e-01, c1 = -0.277777777760991e-02,
                   c2 = 0.793650666825390e-03, c3 = -0.595202931351870e-03,
                   c4 = 0.837308034031215e-03, c5 = -0.165322962780713e-02;
  double h, c, x, d;
  if (a > b) {
    h = b / a;
    c = 1 / (1 + h);
    x = h / (1 + h);
    d = a + (b - 0.5);
  } else {
    h = a / b;
    c = h / (1 + h);
    x = 1 / (1 + h);
    d = b + (a - 0.5);
  }
  const double x2 = x * x;
  const double s3 = 1 + (x + x2), s5 = 1 + (x + x2 * s3), s7 = 1 + (x + x2 * s5),
               s9 = 1 + (x + x2 * s7), s11 = 1 + (x + x2 * s9);
  const double t = (1 / b) * (1 / b);
  double w = ((((c5 * s11 * t + c4 * s9) * t + c3 * s7) * t + c2 * s5) * t + c1 * s3) * t + c0;
  w *= c / b;
  const double u = d * lnonepa(a / b);
  const double v = a * (std::log(b) - 1);
  return u > v ? (w - v) - u : (w - u) - v;
}

double runtimelog1p(double t) { return std::log1p(t); }

}  // namespace

double algdiv(double a, double b) { return lngammaratio(a, b, &alnrel); }

double gammaratio(double a, double b) { return lngammaratio(a, b, &runtimelog1p); }

double bcorrex(double a, double b) { return stirlingdel(a) + stirlingdel(b) - stirlingdel(a + b); }

double mnpower(double a, double b) {
  if (b == 0) return 1;
  if (a == 0 && b > 0) return 0;
  if (b == std::round(b) && std::fabs(b) <= 2147483647.0) {
    auto n = static_cast<std::int64_t>(std::fabs(b));
    double result = 1;
    double base = a;
    while (n > 0) {
      if (n & 1) result *= base;
      base *= base;
      n >>= 1;
    }
    return b < 0 ? 1 / result : result;
  }
  return std::exp(b * std::log(a));
}

// ---------------------------------------------------------------- beta family

double rlog1(double x) {
  if (std::fabs(x) > 0.5) return x - std::log1p(x);
  // With t = x / (2 + x): ln(1 + x) = 2 atanh t and x - 2t = t x.
  const double t = x / (2 + x);
  const double t2 = t * t;
  double series = 0;
  double tk = t * t2;
  for (int k = 3; k <= 41; k += 2) {
    series += tk / k;
    tk *= t2;
  }
  return t * x - 2 * series;
}

namespace {

// ln B(a, b): Stirling's form for both large, else through ln Gamma and ln Gamma ratios
// (ratio: algdiv or gammaratio).
double betalnimpl(double a, double b, double (*ratio)(double, double)) {
  const double a0 = std::min(a, b);
  const double b0 = std::max(a, b);
  if (a0 >= 8) {
    const double w = bcorrex(a0, b0);
    const double h = a0 / b0;
    const double c = h / (1 + h);
    const double u = -(a0 - 0.5) * std::log(c);
    const double v = b0 * std::log1p(h);
    const double e = -0.5 * std::log(b0) + 0.918938533204673 + w;
    return u > v ? (e - v) - u : (e - u) - v;
  }
  if (b0 >= 8) return lngamma(a0) + ratio(a0, b0);
  return lngamma(a0) + (lngamma(b0) - lngamma(a0 + b0));
}

}  // namespace

double betaln(double a, double b) { return betalnimpl(a, b, &algdiv); }
double betalnex(double a, double b) { return betalnimpl(a, b, &gammaratio); }

double codyerrf(double x) {
  // erfc(t) for t = |x| / sqrt 2 by Cody's rationals, Phi(x) = erfc(-x / sqrt 2) / 2.
  constexpr double xsmall = 1.11e-16, xbig = 26.543;
  constexpr double sqrpi = 5.6418958354775628695e-1;  // 1 / sqrt(pi)
  constexpr double a[5] = {3.16112374387056560e00, 1.13864154151050156e02, 3.77485237685302021e02,
                           3.20937758913846947e03, 1.85777706184603153e-1};
  constexpr double b[4] = {2.36012909523441209e01, 2.44024637934444173e02, 1.28261652607737228e03,
                           2.84423683343917062e03};
  constexpr double c[9] = {5.64188496988670089e-1, 8.88314979438837594e00, 6.61191906371416295e01,
                           2.98635138197400131e02, 8.81952221241769090e02, 1.71204761263407058e03,
                           2.05107837782607147e03, 1.23033935479799725e03, 2.15311535474403846e-8};
  constexpr double d[8] = {1.57449261107098347e01, 1.17693950891312499e02, 5.37181101862009858e02,
                           1.62138957456669019e03, 3.29079923573345963e03, 4.36261909014324716e03,
                           3.43936767414372164e03, 1.23033935480374942e03};
  constexpr double p[6] = {3.05326634961232344e-1, 3.60344899949804439e-1, 1.25781726111229246e-1,
                           1.60837851487422766e-2, 6.58749161529837803e-4, 1.63153871373020978e-2};
  constexpr double q[5] = {2.56852019228982242e00, 1.87295284992346725e00, 5.27905102951428412e-1,
                           6.05183413124413191e-2, 2.33520497626869185e-3};
  if (std::isnan(x)) return x;
  const double y = x / 1.4142135623730951;
  const double t = std::fabs(y);
  if (t < 0.46875) {  // 0.5 (1 + erf(y))
    const double ysq = t > xsmall ? y * y : 0;
    double xnum = a[4] * ysq, xden = ysq;
    for (int i = 0; i < 3; ++i) {
      xnum = (xnum + a[i]) * ysq;
      xden = (xden + b[i]) * ysq;
    }
    return 0.5 * (1 + y * (xnum + a[3]) / (xden + b[3]));
  }
  if (t >= xbig) return x > 0 ? 1 : 0;
  double r = 0;
  if (t <= 4) {
    double xnum = c[8] * t, xden = t;
    for (int i = 0; i < 7; ++i) {
      xnum = (xnum + c[i]) * t;
      xden = (xden + d[i]) * t;
    }
    r = (xnum + c[7]) / (xden + d[7]);
  } else {
    const double ysq = 1 / (t * t);
    double xnum = p[5] * ysq, xden = ysq;
    for (int i = 0; i < 4; ++i) {
      xnum = (xnum + p[i]) * ysq;
      xden = (xden + q[i]) * ysq;
    }
    r = (sqrpi - ysq * (xnum + p[4]) / (xden + q[4])) / t;
  }
  // exp(-t^2) as exp(-s^2) exp(-(t - s)(t + s)), s = t cut to sixteenths.
  const double s = std::trunc(t * 16) / 16;
  r *= std::exp(-s * s) * std::exp(-(t - s) * (t + s));
  return x > 0 ? 1 - 0.5 * r : 0.5 * r;
}

namespace {

// A value with first and second derivatives in two parameters p and q.
struct dual2 {
  double v = 0, p = 0, q = 0, pp = 0, qq = 0, pq = 0;
};
dual2 operator+(const dual2& a, const dual2& b) {
  return {a.v + b.v, a.p + b.p, a.q + b.q, a.pp + b.pp, a.qq + b.qq, a.pq + b.pq};
}
dual2 operator-(const dual2& a, const dual2& b) {
  return {a.v - b.v, a.p - b.p, a.q - b.q, a.pp - b.pp, a.qq - b.qq, a.pq - b.pq};
}
dual2 operator*(double s, const dual2& a) {
  return {s * a.v, s * a.p, s * a.q, s * a.pp, s * a.qq, s * a.pq};
}
dual2 operator*(const dual2& a, const dual2& b) {
  return {a.v * b.v,
          a.p * b.v + a.v * b.p,
          a.q * b.v + a.v * b.q,
          a.pp * b.v + 2 * a.p * b.p + a.v * b.pp,
          a.qq * b.v + 2 * a.q * b.q + a.v * b.qq,
          a.pq * b.v + a.p * b.q + a.q * b.p + a.v * b.pq};
}
dual2 inverse(const dual2& a) {
  const double w = 1 / a.v;
  const double w2 = w * w;
  return {w,
          -a.p * w2,
          -a.q * w2,
          (2 * a.p * a.p * w - a.pp) * w2,
          (2 * a.q * a.q * w - a.qq) * w2,
          (2 * a.p * a.q * w - a.pq) * w2};
}
dual2 operator/(const dual2& a, const dual2& b) { return a * inverse(b); }
dual2 exp(const dual2& a) {
  const double e = std::exp(a.v);
  return {
      e, a.p * e, a.q * e, (a.pp + a.p * a.p) * e, (a.qq + a.q * a.q) * e, (a.pq + a.p * a.q) * e};
}
dual2 constant(double c) { return {c, 0, 0, 0, 0, 0}; }

// I_x(p, q) with its derivatives, x <= (p + 1) / (p + q + 2): the front factor x^p (1-x)^q / (p B)
// times the continued fraction 1 / (1 + d1 / (1 + d2 / ...)), both carried as dual2. An
// approximant is a pair of steps of that fraction (one step of its even contraction), so
// that 200 approximants reach as far as the contracted fraction does: with a small p near
// the mean the plain steps ran out before the fraction settled.
int inbedercf(double x, double p, double q, const double psi[7], dual2& result, int& nappx,
              double& errapx) {
  constexpr int minappx = 3;
  constexpr int maxappx = 200;
  constexpr double tol = 1e-12;
  const dual2 pp{p, 1, 0, 0, 0, 0};
  const dual2 qq{q, 0, 1, 0, 0, 0};
  const dual2 lnbeta{psi[0],          psi[1] - psi[5], psi[3] - psi[5],
                     psi[2] - psi[6], psi[4] - psi[6], -psi[6]};
  const dual2 lnp{std::log(p), 1 / p, 0, -1 / (p * p), 0, 0};
  const double lnx = std::log(x);
  const double lny = std::log1p(-x);
  const dual2 front = exp(lnx * pp + lny * qq - lnbeta - lnp);
  // Convergents A/B with A(-1) = 1, A(0) = 0, B(-1) = 0, B(0) = 1 and A(1) = B(1) = 1.
  dual2 aprev = constant(0), acur = constant(1);
  dual2 bprev = constant(1), bcur = constant(1);
  dual2 last = front;  // I after one approximant
  errapx = 0;
  for (int n = 1; n <= 2 * maxappx; ++n) {
    const int m = (n + 1) / 2;
    dual2 coef;
    const dual2 md = constant(m);
    if (n % 2 == 1) {  // d(2m-1) = -(p + m - 1)(p + q + m - 1) x / ((p + 2m - 2)(p + 2m - 1))
      const dual2 k = constant(m - 1.0);
      coef = -x * ((pp + k) * (pp + qq + k)) / ((pp + 2.0 * k) * (pp + 2.0 * k + constant(1)));
    } else {  // d(2m) = m (q - m) x / ((p + 2m - 1)(p + 2m))
      coef = (m * x) * (qq - md) / ((pp + 2.0 * md - constant(1)) * (pp + 2.0 * md));
    }
    const dual2 anext = acur + coef * aprev;
    const dual2 bnext = bcur + coef * bprev;
    const double scale = 1 / std::fabs(bnext.v);
    aprev = scale * acur;
    bprev = scale * bcur;
    acur = scale * anext;
    bcur = scale * bnext;
    if (n % 2 == 1) continue;  // judged after each pair of steps
    const dual2 now = front * (acur / bcur);
    const double parts[6][2] = {{now.v, last.v},   {now.p, last.p},   {now.q, last.q},
                                {now.pp, last.pp}, {now.qq, last.qq}, {now.pq, last.pq}};
    errapx = 0;
    for (const auto& part : parts)
      errapx = std::max(errapx, std::fabs(part[0] - part[1]) / std::max(tol, std::fabs(part[0])));
    last = now;
    nappx = n / 2 + 1;
    if (nappx >= minappx && errapx < tol) {
      result = now;
      return 0;
    }
  }
  result = last;
  return 5;
}

}  // namespace

void inbeder(double x, double p, double q, const double psi[7], double der[6], int& nappx,
             double& errapx, int& flag) {
  for (int i = 0; i < 6; ++i) der[i] = 0;
  nappx = 0;
  errapx = 0;
  flag = 0;
  if (!(x > 0 && x < 1)) {
    flag = 1;
    return;
  }
  if (!(p > 0)) {
    flag = 2;
    return;
  }
  if (!(q > 0)) {
    flag = 3;
    return;
  }
  // The fraction on I_x(p, q) settles fast for x below (p + 1) / (p + q + 2), that on
  // I_(1-x)(q, p) above. (Switching at the mean p / (p + q) sends a small p to the slow side.)
  dual2 r;
  if (x <= (p + 1) / (p + q + 2)) {
    flag = inbedercf(x, p, q, psi, r, nappx, errapx);
  } else {
    // I_x(p, q) = 1 - I_(1-x)(q, p): the roles of p and q exchange and derivatives change sign.
    const double swapped[7] = {psi[0], psi[3], psi[4], psi[1], psi[2], psi[5], psi[6]};
    dual2 s;
    flag = inbedercf(1 - x, q, p, swapped, s, nappx, errapx);
    r = {1 - s.v, -s.q, -s.p, -s.qq, -s.pp, -s.pq};
  }
  der[0] = r.v;
  if (flag == 0 && (r.v < 1e-24 || r.v > 0.999999999999)) {
    flag = 4;
    return;
  }
  der[1] = r.p;
  der[2] = r.pp;
  der[3] = r.q;
  der[4] = r.qq;
  der[5] = r.pq;
}

}  // namespace mathnew
