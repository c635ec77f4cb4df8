#pragma once
// "Marker konfigurieren": name, on and off colours, touch toggle and hidden flag of one
// marker (the one chosen in the action editor's marker list).
#include <QDialog>
#include <functional>

class Configuration;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QFrame;

class TForm13 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm13(Configuration &cfg, QWidget *parent = nullptr);

    // Loads marker (0..63) into the controls; exec() then edits it.
    void loadMarker(int marker);
    int marker() const { return m_marker; }

    // Picks a colour (the colour dialog; tests replace it). Returns false when cancelled.
    using ColourPicker = std::function<bool(QColor &colour, QWidget *parent)>;
    void setColourPicker(ColourPicker picker) { m_picker = std::move(picker); }

    QLineEdit *nameEdit() const { return m_name; }

public slots:
    void BT_ClearMarkerNameClick();
    void BT_OKClick();
    void sh_mkOnClick();
    void sh_mkOffClick();

signals:
    // A colour changed (the status strip redraws).
    void coloursChanged();
    // OK: the name was applied (the marker list entry and the condition window's labels
    // are rewritten).
    void markerConfigured(int marker);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void paintShapes();
    void pickColour(bool on);

    Configuration &m_cfg;
    int m_marker = 0;
    QLineEdit *m_name = nullptr;
    QPushButton *m_clear = nullptr;
    QFrame *m_on = nullptr, *m_off = nullptr;
    QLabel *m_onLabel = nullptr, *m_offLabel = nullptr;
    QCheckBox *m_touch = nullptr, *m_hide = nullptr;
    QPushButton *m_ok = nullptr;
    ColourPicker m_picker;
};
