// A text that opens something when clicked: the press is its own (it never starts moving the
// dialog), and only a click opens, a press dragged away from where it began does not.
#pragma once

#include <QLabel>
#include <QPoint>

class THudLinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit THudLinkLabel(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool FPressed = false;
    QPoint FPressAt;
};
