#pragma once
#include <QMainWindow>
#include <memory>
class Ui_MainWindow;
class TavimorMainW : public QMainWindow {
    Q_OBJECT
public:
    TavimorMainW();
    ~TavimorMainW() override;
private:
    std::unique_ptr<Ui_MainWindow> ui;
};
