#pragma once
// The device list of the Setup window (CB_Devices) as a model: the gateways found or
// typed, each with its seen-flag, the fixed entries "Cloud Verbindung" and "Manuelle
// Eingabe", the selection and the list's text (which may be typed). Entries are kept
// sorted as the list control sorts them. One list exists for the whole run (instance()).
#include "link/DeviceEntry.h"

#include <QAbstractListModel>
#include <QList>
#include <optional>

class IniFile;

// A manual entry typed into the list, split into its parts.
struct ManualEntry
{
    QString host;
    std::optional<QString> login;
    std::optional<QString> password;
    std::optional<QString> port;
};
namespace Link {
// Removes a leading "http://" and a trailing "/"; "login:password@" before the host is
// split off, the rest is HOST[:PORT] (ParseHostPort).
ManualEntry ParseManualEntry(const QString &text);

// Keys the list refuses while the user types into it.
bool IsRefusedDeviceKey(QChar key);
} // namespace Link

class DeviceListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Roles { SeenRole = Qt::UserRole + 1, IsGatewayRole };
    explicit DeviceListModel(QObject *parent = nullptr);
    static DeviceListModel &instance();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    static QString cloudCaption();  // Translate("Cloud Verbindung")
    static QString manualCaption(); // Translate("Manuelle Eingabe")
    bool isSpecial(const QString &text) const;

    const QList<DeviceEntry> &entries() const { return m_entries; }
    int indexOf(const QString &text) const;
    bool contains(const QString &text) const { return indexOf(text) >= 0; }

    // Adds the two fixed entries when missing.
    void ensureSpecialEntries();
    void removeSpecialEntries();
    // Adds an entry (sorted) when missing; returns its row.
    int add(const QString &text, bool seen);
    void remove(const QString &text);
    void clear();
    void clearSeen();
    void setSeen(const QString &text, bool seen = true);

    // The selection (-1 = none) and the list's text: the selected entry's text, or what
    // was typed while the list is editable.
    int selectedRow() const { return m_selected; }
    void select(int row);
    bool selectText(const QString &text); // false when the list lacks it
    void clearSelection();
    void setEditText(const QString &text);
    QString currentText() const;
    // The user is typing into the list (manual entry).
    bool editing() const { return m_editing; }
    // Whether the list holds a gateway entry (anything but the two fixed captions).
    bool hasGatewayEntry() const;
    // The selected gateway's address (DeviceHost without port of the current text).
    QString selectedAddress() const;

    // "Last Device" (section Wifi).
    static QString lastDevice(const IniFile &ini);
    static void storeLastDevice(IniFile &ini, const QString &text);

signals:
    // The list's text changed (selection, typing, clearing).
    void selectionChanged(const QString &text);

private:
    QList<DeviceEntry> m_entries;
    int m_selected = -1;
    QString m_editText;
    bool m_editing = false;
};
