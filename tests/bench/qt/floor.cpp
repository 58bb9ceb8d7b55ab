// The floor for the program's processor use: a bare Qt window that repaints
// one still 640x480 picture at the game's window-mode frame rate (a frame
// every 13 ms). What the game costs beyond this is its own.
//   bench_floor [FRAME_MS]
#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstdlib>

namespace {

class StillView : public QWidget {
public:
    StillView() : image_(640, 480, QImage::Format_RGB32) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        for (int y = 0; y < image_.height(); ++y) {
            auto* row = reinterpret_cast<uint32_t*>(image_.scanLine(y));
            for (int x = 0; x < image_.width(); ++x) row[x] = 0xFF000000u | uint32_t((x * 5) ^ (y * 3));
        }
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.drawImage(event->rect().topLeft(), image_, event->rect());
    }

private:
    QImage image_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int frameMs = argc > 1 ? std::atoi(argv[1]) : 13;
    if (frameMs < 1) frameMs = 13;
    StillView view;
    view.setWindowTitle("KAVRO floor");
    view.setFixedSize(640, 480);
    view.show();
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &view, [&view] { view.update(); });
    timer.start(frameMs);
    return app.exec();
}
