// TavimorMainW: the one main window of the desktop form.
#pragma once

#include <QMainWindow>
#include <QString>

#include <memory>

class Ui_MainWindow;
class QLineEditClickable;

class TavimorMainW : public QMainWindow {
    Q_OBJECT

public:
    TavimorMainW();
    ~TavimorMainW() override;

    // The Other fields, beside their lists; object names are the same.
    QLineEditClickable* instrument_type_other = nullptr;
    QLineEditClickable* optical_accessory_other = nullptr;
    QLineEditClickable* source_other = nullptr;
    QLineEditClickable* source_wavelength_other = nullptr;
    QLineEditClickable* spectral_analyzer_1_other = nullptr;
    QLineEditClickable* spectral_analyzer_2_other = nullptr;
    QLineEditClickable* spectral_analyzer_3_other = nullptr;
    QLineEditClickable* spectral_analyzer_4_other = nullptr;
    QLineEditClickable* detector_1_other = nullptr;
    QLineEditClickable* detector_2_other = nullptr;
    QLineEditClickable* detector_3_other = nullptr;

public slots:
    void technique_source_power_toggle();
    // Checks the form, asks for empty recommended fields, builds and saves the document.
    void fill_xml_function();
    void dialog_ok(const QString& message);
    void dialog_critical(const QString& message);
    void show_about();

private:
    std::unique_ptr<Ui_MainWindow> ui;
};
