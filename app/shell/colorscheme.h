// Light or dark appearance of the window. Qt 6.4 reports no scheme of its own,
// so the watcher reads it from the palette, unless a setting or the environment
// (MORVEL_COLOR_SCHEME=light|dark) forces one.
#pragma once

#include <QObject>

#include <optional>

enum class ColorScheme { Light, Dark };

class ColorSchemeWatcher : public QObject {
    Q_OBJECT
public:
    explicit ColorSchemeWatcher(QObject* parent = nullptr);

    ColorScheme scheme() const { return scheme_; }
    // A forced scheme wins over the palette; none goes back to the palette.
    void setOverride(std::optional<ColorScheme> forced);

signals:
    void schemeChanged(ColorScheme scheme);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reevaluate();
    ColorScheme fromPalette() const;

    std::optional<ColorScheme> forced_;
    ColorScheme scheme_ = ColorScheme::Light;
};
