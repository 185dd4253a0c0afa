// The evaluators of the special functions, with derivatives and error reports, on the
// kernels of mathnew_kernels.cpp: Gamma, Beta, LogBeta, Binomial and x**c, and the
// intrinsic functions factorial, gamma, log-gamma, the incomplete gamma and beta ratios.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "frame/q5rtnum.h"
#include "funclib/mathnew.h"
#include "funclib/mathnew_kernels.h"
#include "funclib/mathshare.h"

namespace mathnew {

// ---------------------------------------------------------------- evaluators

namespace {

// big is the substitute written into f, g and h when a value or derivative overflows or sits on a
// pole; lnbig is the bound that log-scale tests are compared with before anything is
// exponentiated.
constexpr double big = ctvnew::math_huge;       // 1e299
constexpr double lnbig = ctvnew::ln_math_huge;  // ln(1e299)

// An error report whose answer becomes the evaluator's result.
void report(int& result, ctvnew::tmathnewrec& rec, int rc, int ec, std::string_view text) {
  // The answer of logerr replaces result, so when an evaluator reports more than once, it returns
  // the last report's answer.
  result = logerr(rec, rc, ec, text);
}

// The rc codes name the level that failed (value, gradient, Hessian) and the ec codes name the
// kind of failure.
constexpr int func = ctvnew::rc_func, grad = ctvnew::rc_grad, hess = ctvnew::rc_hess;
constexpr int domain = ctvnew::ec_domain, singular = ctvnew::ec_singular,
              overflow = ctvnew::ec_overflow;

// Zero counts as positive, so a zero w is replaced by +big rather than -big.
double sign(double w) { return w < 0 ? -1 : 1; }

}  // namespace

int vcpower(ctvnew::tmathnewrec& rec, double x, double c) {
  double& f = rec.f;
  double& g = rec.g[0];
  double& h = rec.h[0][0];
  const int level = rec.level;
  int result = 0;
  if (x < 0) return logerr(rec, func, domain, "x**c, x < 0");
  // Here f uses the true x when it is positive, but g and h come from the limit at x = 0, chosen
  // by the range of c. Because c < 0 and c == 0 have already returned, c < 1 below means 0 < c <
  // 1.
  if (x <= 1e-30) {  // x counts as zero
    if (c < 0) return logerr(rec, func, domain, "x**c, x=0, c<0");
    if (c == 0) {
      f = 1;
      g = 0;
      h = 0;
      return 0;
    }
    f = x > 0 ? std::exp(c * std::log(x)) : 0;
    // The slope of x^c is infinite at zero for 0 < c < 1, so g gets 1e10 and h gets -big; the
    // report and these substitutes are made only when a gradient is requested.
    if (c < 1) {
      if (level >= 1) {
        report(result, rec, grad, singular, "x**c, x=0, 0<c<1");
        g = 1e10;
        h = -big;
      }
    } else if (c == 1) {
      // g is set whatever the level; at level 2 the Hessian is still reported singular, even
      // though h is 0.
      g = 1;
      if (level >= 2) {
        report(result, rec, hess, singular, "x**c, x=0, c=1");
        h = 0;
      }
    } else if (c < 2) {
      g = 0;
      if (level >= 2) {
        report(result, rec, hess, singular, "x**c, x=0, 1<c<2");
        h = big;
      }
    } else {
      // For c >= 2 the derivatives are finite at zero: x^2 has second derivative 2, and every
      // larger power has 0.
      g = 0;
      h = c == 2 ? 2 : 0;
    }
    return result;
  }
  const double lnx = std::log(x);
  // The overflow test is done in logs: x=10, c=300 gives c ln x = 690.8, which exceeds ln(1e299) =
  // 688.5, so f becomes big.
  if (c * lnx > lnbig) {
    f = big;
    report(result, rec, func, overflow, "x**c, x too large");
    // Substitutes whatever the level.
    g = c > 0 ? big : -big;
    // c(c-1) is negative for 0 < c < 1, so h is -big there; the same -big is used at c = 1.
    h = (c > 0 && c <= 1) ? -big : big;
    return result;
  }
  f = std::exp(c * lnx);
  if (level < 1) return 0;
  // With c >= -1, or with x > 1, the derivatives c x^(c-1) and c(c-1) x^(c-2) cannot overflow once
  // f has not, so they come straight from f.
  if (c >= -1 || x > 1) {
    g = f * c / x;        // c x^(c-1)
    h = (c - 1) * g / x;  // c (c-1) x^(c-2)
    return 0;
  }
  // Here c < -1, so t = -c f is positive and ln t - ln x is ln|g|. Example: x=1e-30, c=-9.9 gives
  // ln t = 686.2, and 686.2 + 69.1 = 755.3 > 688.5, so the gradient is reported.
  const double t = -c * f;
  if (std::log(t) - lnx > lnbig) {
    report(result, rec, grad, overflow, "x**c, x small, (-c) large");
    g = -big;
    h = big;
    return result;
  }
  g = -t / x;
  if (level >= 2) {
    // (c-1) and g are both negative, so u is positive and its log is defined.
    const double u = (c - 1) * g;
    if (std::log(u) - lnx > lnbig) {
      report(result, rec, hess, overflow, "x**c, x small, (-c) large");
      h = big;
    } else {
      h = u / x;
    }
  }
  return result;
}

// Writes Gamma(x) into f and, by level, Gamma' = Gamma psi and Gamma'' = Gamma(psi^2 + psi'). Each
// failure sets substitutes, reports into result and returns at once.
void funcgamma(int& result, ctvnew::tmathnewrec& rec, int level, double x, double& f, double& dfdx,
               double& d2fdx2) {
  // Above ctvnew::invgamma_math_huge, gammaex is not called and all three outputs get big,
  // whatever the level.
  if (x > ctvnew::invgamma_math_huge) {
    f = dfdx = d2fdx2 = big;
    report(result, rec, func, overflow, "positive argument too large");
    return;
  }
  int flag = 0;
  // A nonzero flag from gammaex marks a pole; x > -0.5 picks the message for zero, and anything
  // lower picks the one for a negative integer.
  f = gammaex(x, flag);
  if (flag != 0) {
    f = dfdx = d2fdx2 = big;
    report(result, rec, func, singular, x > -0.5 ? "x nearly 0" : "x < 0 is nearly integer");
    return;
  }
  int pflag = 0;
  if (x > 0) {
    if (x > 0.999 && x < 2) {
      // Pin the value to the known side of Gamma(1) = Gamma(2) = 1.
      if (x < 1 && f < 1) f = 1;
      if (x == 1) f = 1;
      if (x > 1 && f > 1) f = 1;
    } else if (x >= 2) {
      // (n-1)! bounds the value from the side of x.
      const double n = std::round(x);
      // fcon[k] is read as k!, so Gamma(n) = fcon[n-1]. Example: x=5.3 gives n=5 and fn=24;
      // because Gamma increases for x >= 2, an f below 24 is raised to 24.
      const double fn = mathshare::fcon[static_cast<int>(n) - 1];
      if (x == n || (x > n && f < fn) || (x < n && f > fn)) f = fn;
      // Past this fixed argument the gradient is not attempted, and both derivatives become big.
      if (level >= 1 && x >= 167.1515371328939) {
        dfdx = d2fdx2 = big;
        report(result, rec, grad, overflow, "positive argument too large");
        return;
      }
    } else if (level >= 1 && x <= 3.162277660168379e-150) {
      dfdx = d2fdx2 = big;
      report(result, rec, grad, singular, "x nearly 0");
      return;
    }
    // For positive x, pflag from digammaex2 is not examined; the thresholds on x alone guard the
    // derivatives.
    if (level < 1) return;
    const double p = digammaex2(x, pflag);
    dfdx = f * p;  // Gamma' = Gamma psi
    if (level < 2) return;
    if (x >= 166.8325045682985) {
      d2fdx2 = big;
      report(result, rec, hess, overflow, "positive argument too large");
    } else if (x <= 2.714417616594906e-100) {
      d2fdx2 = big;
      report(result, rec, hess, singular, "x nearly 0");
    } else {
      d2fdx2 = (p * p + trigammaex3(x, pflag)) * f;  // Gamma'' = (psi^2 + psi') Gamma
    }
    return;
  }
  // Negative, not a pole: guard the derivatives on a logarithmic scale.
  constexpr std::string_view nearpole = "x at/near a non-positive integer";
  // A negative x that is not a pole yields only f at level 0.
  if (level < 1) return;
  const double p = digammaex2(x, pflag);
  if (pflag != 0) {
    report(result, rec, grad, singular, nearpole);
    return;
  }
  double lf = 0;
  // When |psi| <= 1, |f psi| <= |f| cannot overflow. Otherwise ln|psi| + ln|f| is compared with
  // lnbig. lf stays 0 on the direct path, so the trigamma test below then checks ln t alone.
  if (std::fabs(p) <= 1) {
    dfdx = f * p;
  } else {
    const double la = std::log(std::fabs(p));
    lf = std::log(std::fabs(f));
    if (la + lf >= lnbig) {
      report(result, rec, grad, singular, nearpole);
      return;
    }
    dfdx = f * p;
    // 2 la + lf is ln(psi^2 |f|), the size of the psi^2 Gamma term of the second derivative.
    if (level >= 2 && 2 * la + lf >= lnbig) {
      report(result, rec, hess, singular, nearpole);
      return;
    }
  }
  if (level < 2) return;
  int tflag = 0;
  const double t = trigammaex3(x, tflag);
  // psi' is positive at every real non-pole, so ln t is defined unless the call itself is flagged.
  if (tflag != 0 || std::log(t) + lf >= lnbig) {
    report(result, rec, hess, singular, nearpole);
    return;
  }
  d2fdx2 = t * f + p * p * f;
  // The computed d2fdx2 stays in place; only the report marks it as too large.
  if (d2fdx2 > big) report(result, rec, hess, singular, nearpole);
}

namespace {

// A derivative of the binomial on the logarithmic scale: bracket w times e^L.
double logscaled(double w, double lnf, double f, bool directbelow, int& result,
                 ctvnew::tmathnewrec& rec, int rc, std::string_view text) {
  // Multiplies directly when |w| <= 1, or, with directbelow, when w <= 1, which includes any
  // negative w. Otherwise it forms sign(w) exp(ln|w| + lnf), so that f near big times a large w
  // does not overflow.
  const bool direct = directbelow ? w <= 1 : std::fabs(w) <= 1;
  if (direct) return w * f;
  const double e = std::log(std::fabs(w)) + lnf;
  if (e > lnbig) {
    report(result, rec, rc, overflow, text);
    return sign(w) * big;
  }
  return sign(w) * std::exp(e);
}

}  // namespace

void funcbinomial(int& result, ctvnew::tmathnewrec& rec, int level, double x, double y, double& f,
                  double& fx, double& fy, double& fxx, double& fxy, double& fyx, double& fyy) {
  // The binomial is Gamma(x+1) / (Gamma(y+1) Gamma(d)). Each failed check returns before any
  // output is written.
  const double d = x - y + 1;
  if (x < -0.99999999999999) return report(result, rec, func, domain, "x near or below -1");
  if (y < -0.99999999999999) return report(result, rec, func, domain, "y near or below -1");
  if (d < 1e-14) return report(result, rec, func, singular, "x-y+1 near or below 0");
  constexpr double xmax = 2.55e305;
  if (x > xmax) {
    q5rt::sstr limit;
    // Turns xmax into text for the message.
    q5rt::Q5_Str_dd0(xmax, limit);  // the runtime's default real text
    return report(result, rec, func, overflow, q5rt::concat("x > ", limit.view()).view());
  }
  int fl = 0;
  const double px = digammaex2(x + 1, fl), pd = digammaex2(d, fl), py = digammaex2(y + 1, fl);
  // a and b are the partial derivatives of ln f: d/dx = psi(x+1) - psi(d) and d/dy = psi(d) -
  // psi(y+1).
  const double a = px - pd;
  const double b = pd - py;
  // The lambdas delay the trigamma calls until a Hessian is requested.
  const auto tx = [&] { return trigammaex3(x + 1, fl); };
  const auto td = [&] { return trigammaex3(d, fl); };
  const auto ty = [&] { return trigammaex3(y + 1, fl); };
  if (x <= 170 || x + 1 < 171.624) {
    // Integer arguments use factorial ratios: x=5, y=2 gives 120/2/6 = 10.
    if (x == std::round(x) && y == std::round(y)) {
      const auto ix = static_cast<int>(x), iy = static_cast<int>(y);
      f = mathshare::fcon[ix] / mathshare::fcon[iy] / mathshare::fcon[ix - iy];
    } else {
      f = gammaex(x + 1, fl) / gammaex(y + 1, fl) / gammaex(d, fl);
    }
    if (level < 1) return;
    fx = f * a;
    fy = f * b;
    if (level < 2) return;
    fxx = (a * a + tx() - td()) * f;
    fxy = fyx = (td() + a * b) * f;
    fyy = (b * b - td() - ty()) * f;
    return;
  }
  // For large x the value is built in logs, so the Gammas are never formed directly.
  const double lnf = loggammaex(x + 1) - loggammaex(y + 1) - loggammaex(d);
  if (lnf > lnbig) {
    f = big;
    report(result, rec, func, overflow, "result too large");
  } else {
    f = std::exp(lnf);
  }
  if (level < 1) return;
  fx = logscaled(a, lnf, f, false, result, rec, grad, "df/dx too large");
  fy = logscaled(b, lnf, f, false, result, rec, grad, "df/dy too large");
  if (level < 2) return;
  // Each second derivative is f times ((ln f)'' + products of the first log-derivatives), for
  // example fxx = f(a^2 + psi'(x+1) - psi'(d)).
  fxx = logscaled(a * a + tx() - td(), lnf, f, true, result, rec, hess, "d2f/dxx too large");
  fxy = fyx = logscaled(td() + a * b, lnf, f, false, result, rec, hess, "d2f/dxy too large");
  fyy = logscaled(b * b - td() - ty(), lnf, f, true, result, rec, hess, "d2f/dyy too large");
}

namespace {

// The shared derivative steps of Beta and LogBeta. scale is f for Beta and 1 for LogBeta:
// d/dx = scale (psi(x) - psi(s)), d2/dx2 = scale (psi'(x) - psi'(s) + a^2 [Beta only]).
void betaderivatives(int& result, ctvnew::tmathnewrec& rec, int level, double x, double y,
                     double scale, bool squares, double& fx, double& fy, double& fxx, double& fxy,
                     double& fyx, double& fyy) {
  if (level < 1) return;
  const double s = x + y;
  int flx = 0, fly = 0, fls = 0;
  const double px = digammaex2(x, flx), py = digammaex2(y, fly), ps = digammaex2(s, fls);
  const double a = px - ps;
  const double b = py - ps;
  fx = scale * a;
  fy = scale * b;
  // A pole in x takes precedence: fx becomes -big, fy also becomes -big if y is flagged, and the
  // Hessian is skipped.
  if (flx != 0 || fx <= -big) {
    report(result, rec, grad, singular, "x nearly 0");
    fx = -big;
    if (fly != 0 || fy <= -big) fy = -big;
    return;
  }
  if (fly != 0 || fy <= -big) {
    report(result, rec, grad, singular, "y nearly 0");
    fy = -big;
    return;
  }
  if (level < 2) return;
  const double sq = squares ? 1.0 : 0.0;
  const double tx = trigammaex3(x, flx), ty = trigammaex3(y, fly), ts = trigammaex3(s, fls);
  fxx = (tx - ts + sq * a * a) * scale;
  fyy = (ty - ts + sq * b * b) * scale;
  fxy = fyx = (sq * a * b - ts) * scale;
  if (flx != 0 || fxx > big) {
    report(result, rec, hess, singular, "x nearly 0");
    fxx = big;
    if (fly != 0 || fyy > big) fyy = big;
  } else if (fly != 0 || fyy > big) {
    report(result, rec, hess, singular, "y nearly 0");
    fyy = big;
  }
  // A flagged psi'(s), or a cross term below -big, is replaced by -big without a report.
  if (fls != 0 || fxy < -big) fxy = fyx = -big;
}

// -psi'(z), or -Big when psi'(z) is flagged or beyond Big.
double negtrigamma(double z) {
  int fl = 0;
  const double t = trigammaex3(z, fl);
  return (fl != 0 || t > big) ? -big : -t;
}

}  // namespace

// Computes B(x,y) = Gamma(x) Gamma(y) / Gamma(x+y) by whichever route the sizes allow, then passes
// f as the scale to betaderivatives.
void funcbeta(int& result, ctvnew::tmathnewrec& rec, int level, double x, double y, double& f,
              double& fx, double& fy, double& fxx, double& fxy, double& fyx, double& fyy) {
  if (x < 0) return report(result, rec, func, domain, "x < 0");
  if (y < 0) return report(result, rec, func, domain, "y < 0");
  // x below kernel_xmin is handled as the pole at zero before y is examined, so in that case the y
  // = 0 branch is never reached.
  if (x < kernel_xmin) {
    f = big;
    fx = -big;
    fxx = big;
    fxy = fyx = -big;
    if (y < kernel_xmin) {
      report(result, rec, func, singular, (x == 0 && y == 0) ? "x = y = 0" : "near x = y = 0");
      fy = -big;
      fyy = big;
    } else {
      report(result, rec, func, singular, x == 0 ? "x = 0" : "near x = 0");
      fy = 0;
      fyy = 0;
    }
    return;
  }
  if (y == 0) {
    report(result, rec, func, singular, "y = 0");
    f = big;
    fx = 0;
    fy = -big;
    fxx = 0;
    fxy = fyx = -big;
    fyy = big;
    return;
  }
  const double s = x + y;
  int fl = 0;
  // When x+y rounds to x, Gamma(x)/Gamma(s) is 1, so B reduces to Gamma(y).
  if (s == x && y < kernel_eps) {
    f = gammaex(y, fl);
    if (fl != 0 || f > big) {  // a flagged Gamma(y) is a pole, not a small value
      report(result, rec, func, singular, "y nearly 0");
      f = big;
      fx = 0;
      fy = -big;
      fyy = big;
      fxx = fxy = fyx = 0;
      return;
    }
  } else if (s == y && x < kernel_eps) {
    f = gammaex(x, fl);
    if (fl != 0 || f > big) {
      report(result, rec, func, singular, "x nearly 0");
      f = big;
      fx = -big;
      fxx = big;
      fy = fxy = fyx = fyy = 0;
      return;
    }
  } else if (s < 171.624) {
    int f1 = 0, f2 = 0;
    f = gammaex(x, fl) / gammaex(s, f1) * gammaex(y, f2);
  } else {
    // Beyond the direct range the value comes from exp(ln B); ln B above lnbig is treated as the
    // pole near zero.
    const double lnb = betalnex(x, y);
    if (lnb > lnbig) {
      report(result, rec, func, singular, "near x = y = 0");
      f = big;
      fx = fy = -big;
      fxx = fyy = big;
      fxy = fyx = 0;
      return;
    }
    f = std::exp(lnb);
  }
  betaderivatives(result, rec, level, x, y, f, true, fx, fy, fxx, fxy, fyx, fyy);
}

// Computes ln B(x,y). Its derivatives use scale 1 and no squared terms, because (ln B)'' = psi'(x)
// - psi'(x+y).
void funclogbeta(int& result, ctvnew::tmathnewrec& rec, int level, double x, double y, double& f,
                 double& fx, double& fy, double& fxx, double& fxy, double& fyx, double& fyy) {
  if (x < 0) return report(result, rec, func, domain, "x < 0");
  if (y < 0) return report(result, rec, func, domain, "y < 0");
  if (x == 0) {
    f = big;
    fx = -big;
    fxx = big;
    if (y == 0) {
      report(result, rec, func, singular, "x = y = 0");
      fy = -big;
      fxy = fyx = -big;
      fyy = big;
    } else {
      report(result, rec, func, singular, "x = 0");
      fy = 0;
      // At x=0 the cross derivative -psi'(x+y) becomes -psi'(y).
      fxy = fyx = negtrigamma(y);
      fyy = 0;
    }
    return;
  }
  if (y == 0) {
    report(result, rec, func, singular, "y = 0");
    f = big;
    fx = 0;
    fy = -big;
    fxx = 0;
    fxy = fyx = negtrigamma(x);
    fyy = big;
    return;
  }
  f = betalnex(x, y);
  if (f >= big) {
    report(result, rec, func, singular, "x or y nearly zero");
    f = big;
    return;
  }
  // A very negative ln B comes from large x and y; derivatives are not computed on either return.
  if (f <= -big) {
    report(result, rec, func, overflow, "x and y too large");
    f = -big;
    return;
  }
  betaderivatives(result, rec, level, x, y, 1.0, false, fx, fy, fxx, fxy, fyx, fyy);
}

// ---------------------------------------------------------------- intrinsic evaluators

namespace detail {

namespace {

// Any g at or beyond overflowed counts as overflow. boundhess clips Hessian entries beyond
// hessbound to hesscap with the same sign, so 1e150 becomes hesscap and -1e150 becomes -hesscap.
constexpr double overflowed = 9.999999000000002e+298;  // a value at least this large overflowed
constexpr double hessbound = 3.16227766016838e+149;
constexpr double hesscap = 2.846049894151542e+149;

double boundhess(double v) {
  if (v > hessbound) return hesscap;
  if (v < -hessbound) return -hesscap;
  return v;
}

}  // namespace

int eval_fact(ctvnew::tmathnewrec& r, const double* x) {
  const double n = x[0];
  // The negated test also rejects NaN, and values down to -1e-5 are let through as zero.
  if (!(n > -1e-5)) return logerr(r, func, domain, "n < 0");
  if (n <= mathshare::fact_max) {
    const double k = nearest(n);
    // Up to fact_max, n is rounded and must lie within 1e-4 of an integer: n=4.00005 gives k=4 and
    // f=fcon[4].
    if (std::fabs(k - n) > 1e-4) return logerr(r, func, domain, "n not integer");
    r.f = mathshare::fcon[static_cast<int>(k)];
    return 0;
  }
  // Above fact_max, an integer n still gets f=big and an overflow report.
  if (std::fabs(intpart(n) - n) > 1e-4) return logerr(r, func, domain, "n not integer");
  r.f = big;
  return logerr(r, func, overflow, "n too large");
}

int eval_gamma(ctvnew::tmathnewrec& r, const double* x) {
  int result = 0;
  funcgamma(result, r, r.level, x[0], r.f, r.g[0], r.h[0][0]);
  return result;
}

namespace {

// The two-argument evaluators write f, g[0..1] and the 2 x 2 Hessian of the record.
using twoargevaluator = void (*)(int&, ctvnew::tmathnewrec&, int, double, double, double&, double&,
                                 double&, double&, double&, double&, double&);

int evaltwo(twoargevaluator fn, ctvnew::tmathnewrec& r, const double* x) {
  int result = 0;
  // The record's slots are passed in the order f, g[0], g[1], h[0][0], h[0][1], h[1][0], h[1][1].
  fn(result, r, r.level, x[0], x[1], r.f, r.g[0], r.g[1], r.h[0][0], r.h[0][1], r.h[1][0],
     r.h[1][1]);
  return result;
}

}  // namespace

int eval_beta(ctvnew::tmathnewrec& r, const double* x) { return evaltwo(&funcbeta, r, x); }
int eval_logbeta(ctvnew::tmathnewrec& r, const double* x) { return evaltwo(&funclogbeta, r, x); }
int eval_binomial(ctvnew::tmathnewrec& r, const double* x) { return evaltwo(&funcbinomial, r, x); }

int eval_loggamma(ctvnew::tmathnewrec& r, const double* args) {
  const double x = args[0];
  double& g = r.g[0];
  double& h = r.h[0][0];
  // For x <= 0, all three outputs get substitutes, whatever the level.
  if (x <= 0) {
    r.f = big;
    g = -big;
    h = big;
    return x < 0 ? logerr(r, func, domain, "x < 0") : logerr(r, func, singular, "x = 0");
  }
  int flag = 0;
  r.f = loggammaex(x);
  // For tiny positive x, psi and psi' are checked against their flags and against big before they
  // are accepted.
  if (x <= 1e-149) {
    if (r.level < 1) return 0;
    g = digammaex2(x, flag);
    if (flag != 0 || g < -big) {
      g = -big;
      h = big;
      return logerr(r, grad, singular, "x positive but nearly 0");
    }
    if (r.level < 2) return 0;
    h = trigammaex3(x, flag);
    if (flag != 0 || h > big) {
      h = big;
      return logerr(r, hess, singular, "x positive but nearly 0");
    }
    return 0;
  }
  // Only an x beyond 1e200 is tested for overflow of ln Gamma; there g is big and h is 0.
  if (x > 1e200 && r.f > big) {
    r.f = big;
    g = big;
    h = 0;
    return logerr(r, func, overflow, "x too large");
  }
  if (r.level >= 1) g = digammaex2(x, flag);   // (ln Gamma)' = psi
  if (r.level >= 2) h = trigammaex3(x, flag);  // (ln Gamma)'' = psi'
  return 0;
}

namespace {

// P(a, x) by the series (x <= 1 or x < a) or the continued fraction of Q; false when the
// loop does not settle.
bool gammaregvalue(double x, double a, double& f) {
  constexpr int maxterms = 100000;
  f = 0;
  // x=0 returns P=0. For a > 1000 a normal approximation is used, and for x > 1e8 the ratio is
  // taken as 1.
  if (x == 0) return true;
  if (a > 1000) {  // Wilson-Hilferty
    f = codyerrf(3 * std::sqrt(a) * (mnpower(x / a, 1.0 / 3) + 1 / (9 * a) - 1));
    return true;
  }
  if (x > 1e8) {
    f = 1;
    return true;
  }
  if (x <= 1 || x < a) {
    // The series is x^a e^-x / Gamma(a+1) times the sum of x^n / ((a+1)...(a+n)), stopped once a
    // term falls below 1e-14. An exponent below -88 leaves f at 0.
    const double lnfront = a * std::log(x) - x - lngamma(a + 1);
    double term = 1, sum = 1, b = a;
    int n = 0;
    do {
      if (++n > maxterms) return false;
      b += 1;
      term *= x / b;
      sum += term;
    } while (term > 1e-14);
    const double e = std::log(sum) + lnfront;
    if (e >= -88) f = std::exp(e);
    return true;
  }
  // The continued fraction gives Q = 1 - P from the successive ratios p/q. It stops when two
  // ratios differ by at most min(1e-14 r, 1e-14), and a zero qn skips that test.
  const double lnfront = a * std::log(x) - x - lngamma(a);
  double y = 1 - a, z = x + y + 1, c = 0;
  double p1 = 1, q1 = x, p2 = x + 1, q2 = z * x;
  double ratio = p2 / q2;
  for (int n = 0;; ++n) {
    if (n > maxterms) return false;
    c += 1;
    y += 1;
    z += 2;
    const double yc = y * c;
    const double pn = p2 * z - p1 * yc;
    const double qn = q2 * z - q1 * yc;
    if (qn != 0) {
      const double r = pn / qn;
      if (std::fabs(ratio - r) <= std::min(1e-14 * r, 1e-14)) break;
      ratio = r;
    }
    p1 = p2;
    q1 = q2;
    p2 = pn;
    q2 = qn;
    // Dividing all four terms by 1e37 keeps them finite and leaves the ratios unchanged.
    if (std::fabs(pn) >= 1e37) {
      p1 /= 1e37;
      q1 /= 1e37;
      p2 /= 1e37;
      q2 /= 1e37;
    }
  }
  const double e = std::log(ratio) + lnfront;
  f = e >= -88 ? 1 - std::exp(e) : 1;
  return true;
}

}  // namespace

int eval_gammareg(ctvnew::tmathnewrec& r, const double* args) {
  const double x = args[0];
  const double a = args[1];
  // The negated comparisons also reject NaN.
  if (!(x >= 0) || !(a > 0)) return logerr(r, func, domain, "gammareg(x,a) expects x>=0,a>0");
  if (!gammaregvalue(x, a, r.f) || std::fabs(r.f) >= overflowed)
    return logerr(r, func, singular, "could not evaluate");
  if (r.level < 1) return 0;
  if (x == 0) return logerr(r, grad, domain, "derivative of gammareg(x,a) expects x>0,a>0");
  double& g1 = r.g[0];
  double& g2 = r.g[1];
  double& h11 = r.h[0][0];
  double& h12 = r.h[0][1];
  double& h22 = r.h[1][1];
  // Big is preset so that each failure path below leaves these substitutes.
  g1 = g2 = h11 = h12 = h22 = big;
  bool computed = false;
  const double lga = lngamma(a);
  if (a >= 1e-10 && x >= 1e-10 && std::fabs(lga) < overflowed) {
    const double ps = psi(a);
    int flag = 0;
    const double t = trigamma(a, flag);
    if (flag == 0 && std::fabs(t - 1 / (a * a)) < overflowed) {
      double d[6];
      // digami is given ln Gamma, psi and psi' at a and at a+1, using psi(a+1) = psi(a) + 1/a and
      // psi'(a+1) = psi'(a) - 1/a^2. In d, 0 and 1 are the x derivatives, 2 and 3 the a
      // derivatives, and 4 the mixed one.
      digami(d, x, a, lga, lga + std::log(a), ps, ps + 1 / a, t, t - 1 / (a * a), flag);
      computed = flag == 0;
      if (computed) {
        g1 = d[0];
        h11 = d[1];
        g2 = d[2];
        h22 = d[3];
        h12 = d[4];
      }
    }
  }
  if (!computed) {  // the substitutes stand, but as an error, not as a forgiven overflow
    r.h[1][0] = big;
    return logerr(r, grad, singular, "derivative could not be evaluated");
  }
  // When the gradient overflows, each overflowed component keeps its sign at big, and the whole
  // Hessian becomes big.
  if (std::fabs(g1) >= overflowed || std::fabs(g2) >= overflowed) {
    const int answer = logerr(r, grad, overflow, "overflow");
    if (std::fabs(g1) >= overflowed) g1 = sign(g1) * big;
    if (std::fabs(g2) >= overflowed) g2 = sign(g2) * big;
    h11 = h12 = r.h[1][0] = h22 = big;
    return answer;
  }
  h11 = boundhess(h11);
  h22 = boundhess(h22);
  h12 = r.h[1][0] = boundhess(h12);
  return 0;
}

int eval_betareg(ctvnew::tmathnewrec& r, const double* args) {
  const double x = args[0];
  const double a = args[1];
  const double b = args[2];
  if (!(x >= 0 && x <= 1) || !(a > 0) || !(b > 0))
    return logerr(r, func, domain, "betareg(x,a,b) expects 0<=x<=1, a,b>0");
  double w = 0, w1 = 0;
  int flag = 0;
  // bratio gets y = 1 - x and returns I_x(a,b) in w; a nonzero flag makes f big and is reported.
  bratio(a, b, x, 0.5 - x + 0.5, w, w1, flag);
  r.f = flag != 0 ? big : w;
  if (flag != 0 || std::fabs(r.f) >= overflowed)
    return logerr(r, func, singular, "evaluation error");
  if (r.level < 1) return 0;
  if (x <= 0 || x >= 1)
    return logerr(r, grad, domain, "derivative of betareg(x,a,b) expects 0<x<1");
  const double lb = betaln(a, b);
  const double lx = std::log(x);
  const double ly = std::log1p(-x);
  // The density x^(a-1)(1-x)^(b-1)/B(a,b) is built in logs, with the exponent capped at lnbig so
  // that exp stays finite.
  const double density = std::exp(std::min((a - 1) * lx + (b - 1) * ly - lb, lnbig));
  int tf = 0;
  const double psa = psi(a), psb = psi(b), psab = psi(a + b);
  // ln B, psi and psi' of a, b and a+b are handed to inbeder. From der, index 1 and 3 are read as
  // dI/da and dI/db, 2 and 4 as their second derivatives, and 5 as the mixed one.
  const double shape[7] = {
      lb, psa, trigamma(a, tf), psb, trigamma(b, tf), psab, trigamma(a + b, tf)};
  double der[6];
  int nappx = 0;
  double errapx = 0;
  inbeder(x, a, b, shape, der, nappx, errapx, flag);
  double* g = r.g;
  if (flag != 0) {
    struct failure {
      int ec;
      std::string_view text;
    };
    static constexpr failure failures[] = {
        {singular, "derivative could not be evaluated"},
        {domain, "betareg(x,a,b): 0<x<1 must hold to calculate derivatives"},
        {domain, "betareg(x,a,b): a>=0 must hold to calculate derivatives"},
        {domain, "betareg(x,a,b): b>=0 must hold to calculate derivatives"},
        {domain, "betareg(x,a,b): bounds need to be tightened to prevent betareg=0 or betareg=1"},
        {singular, "needed too many terms to calculate derivatives"},
    };
    // Flags 1 to 5 select their own message; any other flag selects entry 0.
    const failure& fail = failures[flag >= 1 && flag <= 5 ? flag : 0];
    const int answer = logerr(r, grad, fail.ec, fail.text);
    // On failure the gradient is set to 0, not big.
    g[0] = g[1] = g[2] = 0;
    return answer;
  }
  g[0] = density;  // dI/dx is the beta density
  g[1] = der[1];
  g[2] = der[3];
  if (density >= overflowed || std::fabs(g[1]) >= overflowed || std::fabs(g[2]) >= overflowed) {
    const int answer = logerr(r, grad, overflow, "overflow");
    for (int i = 0; i < 3; ++i) {
      if (std::fabs(g[i]) >= overflowed) g[i] = sign(g[i]) * big;
      for (int j = 0; j < 3; ++j) r.h[i][j] = big;
    }
    return answer;
  }
  if (r.level < 2) return 0;
  // B(a,b) is capped when ln B exceeds lnbig.
  const double beta = lb > lnbig ? 1.000000000000327e+299 : std::exp(lb);
  // d2I/dx2 = ((a-1) x^(a-2) (1-x)^(b-1) - x^(a-1) (b-1) (1-x)^(b-2)) / B(a, b)
  r.h[0][0] = boundhess(((a - 1) * mnpower(x, a - 2) * mnpower(1 - x, b - 1) -
                         mnpower(x, a - 1) * (b - 1) * mnpower(1 - x, b - 2)) /
                        beta);
  // d/da of ln density is ln x - psi(a) + psi(a+b), so the mixed x,a entry is the density times
  // that; the x,b entry uses ln(1-x) and psi(b) in the same way.
  r.h[0][1] = r.h[1][0] = boundhess(density * (lx - psa + psab));
  r.h[0][2] = r.h[2][0] = boundhess(density * (ly - psb + psab));
  r.h[1][1] = boundhess(der[2]);
  r.h[1][2] = r.h[2][1] = boundhess(der[5]);
  r.h[2][2] = boundhess(der[4]);
  return 0;
}

}  // namespace detail

}  // namespace mathnew
