// The caption label with a 3-D look (the company name at the top of the company window): the text
// drawn sunk, raised or with a shadow, and its font sized to fill the label.
#pragma once

#include <QColor>
#include <QLabel>

enum class T3DEffect { Normal3d, Resit3d, Raised3d, Shadowed3d };
enum class TFitType { NormalFit, BestFitVert, BestFithorz, BestFitBoth };

class TEZLabel : public QLabel {
    Q_OBJECT
public:
    explicit TEZLabel(QWidget* parent = nullptr);

    TFitType AFitType() const { return m_fitType; }
    void setAFitType(TFitType fit);
    T3DEffect AStyle3D() const { return m_style; }
    void setAStyle3D(T3DEffect style);
    QColor AShadeRightBottom() const { return m_shadeRightBottom; }
    void setAShadeRightBottom(const QColor& colour);
    // While AShadeLTSet is on the left-top shade is white and cannot be changed.
    QColor AShadeLeftTop() const { return m_shadeLTSet ? QColor(Qt::white) : m_shadeLeftTop; }
    void setAShadeLeftTop(const QColor& colour);
    bool AShadeLTSet() const { return m_shadeLTSet; }
    void setAShadeLTSet(bool on);
    int AHShadeOffSet() const { return m_hOffset; }
    void setAHShadeOffSet(int pixels);
    int AVShadeOffSet() const { return m_vOffset; }
    void setAVShadeOffSet(int pixels);
    bool Transparent() const { return m_transparent; }
    void setTransparent(bool on);

    // The point size the fit chooses for the label's text, font and size.
    static int fittedPointSize(const QString& text, QFont font, const QSize& size, TFitType fit);

Q_SIGNALS:
    void OnMouseMove(QPoint position);
    void OnMouseOut();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void fit();
    void pointerLeft();

    TFitType m_fitType = TFitType::BestFitBoth;
    T3DEffect m_style = T3DEffect::Normal3d;
    QColor m_shadeRightBottom = QColor(128, 128, 128); // 8421504
    QColor m_shadeLeftTop = QColor(Qt::white);
    bool m_shadeLTSet = false;
    int m_hOffset = 5;
    int m_vOffset = -5;
    bool m_transparent = true;
    int m_fittedFor = -1;
    QSize m_fittedSize;
    bool m_inside = false;
};
