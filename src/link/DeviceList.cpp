/*
 * Splits typed entries into host, port and credentials, and keeps the device list together with
 * what is selected or typed. The current text has two sources that exclude each other: the row in
 * m_selected, or m_editText while m_editing is set. select, clearSelection and setEditText switch
 * between them and announce the new text through selectionChanged. Insertions and removals shift
 * m_selected so that it stays on the same entry. Entries are found by exact text, so a caption is
 * recognised by comparing it with its current translation.
 */
#include "link/DeviceList.h"

#include "base/IniFile.h"
#include "base/Translate.h"
#include "link/GatewayTarget.h"

ManualEntry Link::ParseManualEntry(const QString &textIn)
{
    QString text = textIn.trimmed();
    if (text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
        text = text.mid(7);
    if (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    ManualEntry e;
    const qsizetype at = text.lastIndexOf(QLatin1Char('@'));
    if (at >= 0) {
        const QString cred = text.left(at);
        const qsizetype colon = cred.indexOf(QLatin1Char(':'));
        e.login = colon < 0 ? cred : cred.left(colon);
        // A login without a colon sets an empty password, not an unset one, so it replaces a
        // stored password where an unset one would leave it.
        e.password = colon < 0 ? QString() : cred.mid(colon + 1);
        text = text.mid(at + 1);
    }
    HostPort hp;
    Link::ParseHostPort(text, &hp); // a port that is no port is left out
    e.host = hp.host;
    if (!hp.port.isEmpty())
        e.port = hp.port;
    return e;
}

bool Link::IsRefusedDeviceKey(QChar key)
{
    static const QString refused = QStringLiteral(" !\"#$%&()*+,/;\\^_`~\u00b0\u00b4\u00df");
    return refused.contains(key);
}

DeviceListModel::DeviceListModel(QObject *parent) : QAbstractListModel(parent) {}

DeviceListModel &DeviceListModel::instance()
{
    static DeviceListModel model;
    return model;
}

int DeviceListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant DeviceListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const DeviceEntry &e = m_entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return e.text;
    case SeenRole:
        return e.seen;
    case IsGatewayRole:
        return !isSpecial(e.text);
    default:
        return {};
    }
}

QString DeviceListModel::cloudCaption() { return Translate(QStringLiteral("Cloud Verbindung")); }
QString DeviceListModel::manualCaption() { return Translate(QStringLiteral("Manuelle Eingabe")); }

bool DeviceListModel::isSpecial(const QString &text) const
{
    return text == cloudCaption() || text == manualCaption();
}

int DeviceListModel::indexOf(const QString &text) const
{
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].text == text)
            return i;
    return -1;
}

void DeviceListModel::ensureSpecialEntries()
{
    add(cloudCaption(), false);
    add(manualCaption(), false);
}

void DeviceListModel::removeSpecialEntries()
{
    remove(cloudCaption());
    remove(manualCaption());
}

int DeviceListModel::add(const QString &text, bool seen)
{
    // An entry already present keeps its seen flag; setSeen changes it.
    const int existing = indexOf(text);
    if (existing >= 0)
        return existing;
    int row = 0;
    while (row < m_entries.size() && QString::compare(m_entries[row].text, text, Qt::CaseInsensitive) <= 0)
        ++row;
    beginInsertRows({}, row, row);
    m_entries.insert(row, DeviceEntry{text, seen});
    endInsertRows();
    // The selection follows its entry: with row 2 selected, an insertion at row 0 makes it row 3.
    // With no selection, -1 is below any row and stays.
    if (m_selected >= row)
        ++m_selected;
    return row;
}

void DeviceListModel::remove(const QString &text)
{
    const int row = indexOf(text);
    if (row < 0)
        return;
    beginRemoveRows({}, row, row);
    m_entries.removeAt(row);
    endRemoveRows();
    // Losing the selected entry empties the current text, so listeners are told. A removal further
    // up only moves the index, and the text stays the same.
    if (m_selected == row) {
        m_selected = -1;
        emit selectionChanged(QString());
    } else if (m_selected > row) {
        --m_selected;
    }
}

void DeviceListModel::clear()
{
    beginResetModel();
    m_entries.clear();
    m_selected = -1;
    m_editText.clear();
    m_editing = false;
    endResetModel();
}

void DeviceListModel::clearSeen()
{
    for (DeviceEntry &e : m_entries)
        e.seen = false;
    // An empty list has no first or last index to report.
    if (!m_entries.isEmpty())
        emit dataChanged(index(0), index(int(m_entries.size()) - 1), {SeenRole});
}

void DeviceListModel::setSeen(const QString &text, bool seen)
{
    const int row = indexOf(text);
    if (row < 0)
        return;
    m_entries[row].seen = seen;
    emit dataChanged(index(row), index(row), {SeenRole});
}

void DeviceListModel::select(int row)
{
    // A row outside the list means no selection. The signal follows even when the same row is
    // selected again.
    if (row < -1 || row >= m_entries.size())
        row = -1;
    m_selected = row;
    m_editing = false;
    m_editText.clear();
    emit selectionChanged(currentText());
}

bool DeviceListModel::selectText(const QString &text)
{
    const int row = indexOf(text);
    if (row < 0)
        return false;
    select(row);
    return true;
}

void DeviceListModel::clearSelection()
{
    // Read before the fields are reset; an already empty text causes no signal.
    const bool had = !currentText().isEmpty();
    m_selected = -1;
    m_editing = false;
    m_editText.clear();
    if (had)
        emit selectionChanged(QString());
}

void DeviceListModel::setEditText(const QString &text)
{
    const QString before = currentText();
    m_selected = -1;
    // Set even for an empty text: editing with nothing typed differs from having no selection.
    m_editing = true;
    m_editText = text;
    if (before != text)
        emit selectionChanged(text);
}

QString DeviceListModel::currentText() const
{
    if (m_editing)
        return m_editText;
    return m_selected >= 0 ? m_entries.at(m_selected).text : QString();
}

bool DeviceListModel::hasGatewayEntry() const
{
    for (const DeviceEntry &e : m_entries)
        if (!isSpecial(e.text))
            return true;
    return false;
}

QString DeviceListModel::selectedAddress() const
{
    return DeviceHost(currentText(), false, QStringLiteral("80"));
}

QString DeviceListModel::lastDevice(const IniFile &ini)
{
    return ini.readString(QStringLiteral("Wifi"), QStringLiteral("Last Device"));
}

void DeviceListModel::storeLastDevice(IniFile &ini, const QString &text)
{
    ini.writeString(QStringLiteral("Wifi"), QStringLiteral("Last Device"), text);
}
