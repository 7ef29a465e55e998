#include "app/controller/ToolbarIcons.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace zuvo {
namespace {

constexpr double kLegible = 3.0;       // the least contrast an enabled icon keeps
constexpr double kDisabledFade = 0.6;  // how far a disabled icon goes towards the toolbar

double channel(double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

double luminance(const QColor& c) {
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

QColor over(const QColor& top, const QColor& under) {
  const double a = top.alphaF();
  return QColor::fromRgbF(float(top.redF() * a + under.redF() * (1 - a)),
                          float(top.greenF() * a + under.greenF() * (1 - a)),
                          float(top.blueF() * a + under.blueF() * (1 - a)));
}

// The drawn shape of `image` in one colour.
QImage recoloured(QImage image, const QColor& colour) {
  QPainter painter(&image);
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(image.rect(), colour);
  return image;
}

QImage faded(QImage image, const QColor& background) {
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = QColor::fromRgba(line[x]);
      const auto mix = [](double from, double to) { return from + (to - from) * kDisabledFade; };
      line[x] = QColor::fromRgbF(float(mix(c.redF(), background.redF())),
                                 float(mix(c.greenF(), background.greenF())),
                                 float(mix(c.blueF(), background.blueF())), c.alphaF())
                    .rgba();
    }
  }
  return image;
}

}  // namespace

double contrastRatio(const QColor& a, const QColor& b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double iconContrast(const QPixmap& pixmap, const QColor& background) {
  const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
  // The contrast the clearest tenth of the shape's pixels (its outline, mostly) reaches: a
  // coloured icon is known by its outline, a one-colour icon by all of it.
  std::vector<double> contrasts;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = QColor::fromRgba(image.pixel(x, y));
      if (c.alpha() >= 128) contrasts.push_back(contrastRatio(over(c, background), background));
    }
  if (contrasts.empty()) return 1.0;
  const auto tenth = contrasts.begin() + std::ptrdiff_t(contrasts.size() * 9 / 10);
  std::nth_element(contrasts.begin(), tenth, contrasts.end());
  return *tenth;
}

QIcon legibleIcon(const QIcon& icon, const QPalette& palette, int size) {
  const QColor background = palette.color(QPalette::Active, QPalette::Window);
  QIcon legible;
  for (const qreal scale : {1.0, 2.0}) {
    const int side = int(size * scale);
    QImage image =
        icon.pixmap(QSize(side, side), 1.0).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) continue;
    if (iconContrast(QPixmap::fromImage(image), background) < kLegible)
      image = recoloured(image, palette.color(QPalette::Active, QPalette::WindowText));
    image.setDevicePixelRatio(scale);
    legible.addPixmap(QPixmap::fromImage(image), QIcon::Normal);
    QImage disabled = faded(image.convertToFormat(QImage::Format_ARGB32), background);
    disabled.setDevicePixelRatio(scale);
    legible.addPixmap(QPixmap::fromImage(disabled), QIcon::Disabled);
  }
  return legible;
}

}  // namespace zuvo
