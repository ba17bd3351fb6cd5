/*
 * Writes and reads the backup archive and checks it as it goes. Manifest turns the file's
 * description into JSON and back, rejecting text that is not a sound manifest, and
 * encodeRow/decodeRow turn one row into an escaped tab-separated line and back. Writer streams
 * entries through libarchive into a QSaveFile and keeps a running SHA-256 per table; it must get
 * addManifest first, then addRows chunks, then finish. Reader insists the manifest is the first
 * entry, hashes and counts each chunk's lines as nextRows hands them out, and compares both
 * against checksums.json and the manifest at the end. verify simply runs a Reader to the end.
 */
#include "BackupFile.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <archive.h>
#include <archive_entry.h>
#include <cstring>
#include <new>
#include <openssl/evp.h>

namespace Backup {

namespace {

// Reader requires the manifest to be the archive's first entry, and checksums.json is the last one
// Writer adds.
const QString kManifestEntry = QStringLiteral("manifest.json");
const QString kChecksumsEntry = QStringLiteral("checksums.json");

// One message for every file that is not recognised as a backup, whatever the exact reason.
QString notOurs() { return QStringLiteral("这不是本程序的备份文件，不能用它恢复数据。"); }

// Whether the file begins as a zstd stream does: one that then cannot be
// read is a backup cut short or damaged rather than another program's file.
bool startsCompressed(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(4) == QByteArray::fromHex("28b52ffd");
}

QJsonArray toArray(const QStringList &list) { return QJsonArray::fromStringList(list); }

// A value that is not an array gives an empty list, and elements that are not strings become empty
// strings.
QStringList toList(const QJsonValue &value)
{
    QStringList out;
    for (const QJsonValue &v : value.toArray())
        out << v.toString();
    return out;
}

// Table and column names come from the file itself, so fromJson only accepts names of 1 to 64
// ASCII letters, digits or underscores.
bool isName(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    return re.match(name).hasMatch();
}

// For example, table tb_item with index 3 gives data/tb_item/000003.tsv; Reader splits the name on
// '/' and expects exactly three parts.
QString chunkName(const QString &table, int index)
{
    return QStringLiteral("data/%1/%2.tsv").arg(table).arg(index, 6, 10, QLatin1Char('0'));
}

// Creates the table's hash on first use, so asking for a table that has no rows yet still gives a
// hash of empty input.
Sha256 &hashOf(std::map<QString, std::unique_ptr<Sha256>> &hashes, const QString &table)
{
    auto &slot = hashes[table];
    if (!slot)
        slot = std::make_unique<Sha256>();
    return *slot;
}

} // namespace

// A context that cannot be made or initialised is reported as bad_alloc, so no Sha256 exists
// without a working context.
Sha256::Sha256() : m_context(EVP_MD_CTX_new())
{
    if (!m_context || EVP_DigestInit_ex(m_context, EVP_sha256(), nullptr) != 1)
        throw std::bad_alloc();
}

Sha256::~Sha256() { EVP_MD_CTX_free(m_context); }

void Sha256::addData(const QByteArray &data) { EVP_DigestUpdate(m_context, data.constData(), size_t(data.size())); }

QByteArray Sha256::result()
{
    // The buffer is sized for the largest digest OpenSSL supports and then trimmed to the length
    // it reports, 32 bytes for SHA-256.
    QByteArray digest(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int size = 0;
    EVP_DigestFinal_ex(m_context, reinterpret_cast<unsigned char *>(digest.data()), &size);
    digest.resize(size);
    return digest;
}

qint64 Manifest::totalRows() const
{
    qint64 n = 0;
    for (const Table &t : tables)
        n += t.rows;
    return n;
}

// Linear search for the first table with that name; the pointer points into `tables` and is only
// good while that list is unchanged.
const Table *Manifest::table(const QString &name) const
{
    for (const Table &t : tables)
        if (t.name == name)
            return &t;
    return nullptr;
}

QByteArray Manifest::toJson() const
{
    QJsonArray list;
    for (const Table &t : tables)
        list.append(QJsonObject{{QStringLiteral("name"), t.name},
                                {QStringLiteral("columns"), toArray(t.columns)},
                                {QStringLiteral("hex_columns"), toArray(t.hexColumns)},
                                {QStringLiteral("rows"), double(t.rows)}});
    const QJsonObject o{{QStringLiteral("format"), QString::fromLatin1(kFormat)},
                        {QStringLiteral("format_version"), formatVersion},
                        {QStringLiteral("schema_version"), schemaVersion},
                        {QStringLiteral("created"), created.toString(Qt::ISODate)},
                        {QStringLiteral("program"), program},
                        {QStringLiteral("database"), database},
                        {QStringLiteral("passwords"), passwords},
                        {QStringLiteral("tables"), list}};
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

// Every check here throws rather than returning a partial manifest.
Manifest Manifest::fromJson(const QByteArray &json)
{
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    const QJsonObject o = doc.object();
    if (!doc.isObject() || o.value(QStringLiteral("format")).toString() != QLatin1String(kFormat))
        throw Error(notOurs());
    Manifest m;
    m.formatVersion = o.value(QStringLiteral("format_version")).toInt();
    // A missing format_version reads as 0 and is accepted; only a version newer than this
    // program's is refused.
    if (m.formatVersion > kFormatVersion)
        throw Error(
            QStringLiteral("这个备份文件是更新版本的程序做的，本程序读不了它。请先把程序升级到最新版本，再恢复数据。"));
    // A missing or non-integer schema version becomes -1, so the check after the loop rejects it.
    m.schemaVersion = o.value(QStringLiteral("schema_version")).toInt(-1);
    m.created = QDateTime::fromString(o.value(QStringLiteral("created")).toString(), Qt::ISODate);
    m.program = o.value(QStringLiteral("program")).toString();
    m.database = o.value(QStringLiteral("database")).toString();
    m.passwords = o.value(QStringLiteral("passwords")).toBool();
    for (const QJsonValue &v : o.value(QStringLiteral("tables")).toArray()) {
        const QJsonObject t = v.toObject();
        Table table{t.value(QStringLiteral("name")).toString(), toList(t.value(QStringLiteral("columns"))),
                    toList(t.value(QStringLiteral("hex_columns"))), qint64(t.value(QStringLiteral("rows")).toDouble())};
        // m.table only looks at the tables accepted so far, so a second table with the same name
        // is rejected.
        bool sound = isName(table.name) && table.name.startsWith(QLatin1String("tb_")) && !table.columns.isEmpty() &&
                     table.rows >= 0 && !m.table(table.name);
        for (const QString &c : std::as_const(table.columns))
            sound = sound && isName(c);
        if (!sound)
            throw Error(notOurs());
        m.tables << table;
    }
    // A manifest must have a valid creation time and at least one table.
    if (m.schemaVersion < 0 || !m.created.isValid() || m.tables.isEmpty())
        throw Error(notOurs());
    return m;
}

// A null `data` gives the two bytes \N, while a text field that reads "\N" has its backslash
// escaped to \\N, so the two stay distinct.
void appendField(QByteArray &line, const char *data, qsizetype size)
{
    if (!data) {
        line += "\\N";
        return;
    }
    // Whole runs without a character to escape go in at once.
    const char *at = data;
    const char *const end = at + size;
    while (at < end) {
        const char *run = at;
        // Scans to the next byte that needs escaping.
        while (at < end && *at != '\\' && *at != '\t' && *at != '\n' && *at != '\r')
            ++at;
        line.append(run, at - run);
        if (at == end)
            break;
        line += '\\';
        line += *at == '\\' ? '\\' : *at == '\t' ? 't' : *at == '\n' ? 'n' : 'r';
        ++at;
    }
}

// For example, the fields "x" and NULL give x, a tab, \N and a line feed; the line feed that ends
// the row is never part of a field.
QByteArray encodeRow(const QList<std::optional<QByteArray>> &fields)
{
    QByteArray line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i)
            line += '\t';
        if (fields[i])
            appendField(line, fields[i]->constData(), fields[i]->size());
        else
            appendField(line, nullptr, 0);
    }
    line += '\n';
    return line;
}

QList<std::optional<QByteArray>> decodeRow(const QByteArray &line, int columns)
{
    const auto damaged = [] { return Error(QStringLiteral("备份文件已损坏：有一行数据的格式不对。")); };
    QList<std::optional<QByteArray>> fields;
    fields.reserve(columns);
    const char *at = line.constData();
    const char *const end = at + line.size();
    for (;;) {
        const char *stop = static_cast<const char *>(std::memchr(at, '\t', size_t(end - at)));
        if (!stop)
            stop = end;
        // Only a field that is exactly \N is NULL.
        if (stop - at == 2 && at[0] == '\\' && at[1] == 'N') {
            fields << std::nullopt;
        } else {
            QByteArray field;
            field.reserve(stop - at);
            while (at < stop) {
                const char *run = at;
                while (at < stop && *at != '\\')
                    ++at;
                field.append(run, at - run);
                if (at == stop)
                    break;
                // A backslash at the very end of a field has nothing to escape and counts as
                // damage.
                if (++at == stop)
                    throw damaged();
                switch (*at++) {
                case '\\':
                    field += '\\';
                    break;
                case 't':
                    field += '\t';
                    break;
                case 'n':
                    field += '\n';
                    break;
                case 'r':
                    field += '\r';
                    break;
                default:
                    throw damaged();
                }
            }
            fields << std::optional<QByteArray>(std::move(field));
        }
        if (stop == end)
            break;
        at = stop + 1;
    }
    // The column count is checked only after the whole line is split, so an extra or missing tab
    // is reported as a wrong column count.
    if (fields.size() != columns)
        throw Error(QStringLiteral("备份文件已损坏：有一行数据的列数不对。"));
    return fields;
}

// Writer ----------------------------------------------------------------------

Writer::Writer(const QString &path) : m_file(path)
{
    // QSaveFile writes to a temporary file beside `path` until commit.
    if (!m_file.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("不能在文件夹“%1”中写入备份文件：%2。请选择一个可以写入的文件夹。")
                        .arg(QFileInfo(path).absolutePath(), m_file.errorString()));
    // Before a single byte is written: the rows are the business's own.
    m_file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    m_archive = archive_write_new();
    archive_write_add_filter_zstd(m_archive);
    // zstd compresses in a thread of its own while the rows are read; a
    // libarchive without the option compresses in this thread instead.
    archive_write_set_filter_option(m_archive, "zstd", "threads", "1");
    archive_write_set_format_pax_restricted(m_archive);
    // Sets the last block size to 1 so the archive's end is not padded out to a full block.
    archive_write_set_bytes_in_last_block(m_archive, 1);
    // Reports a short write as -1, so libarchive's call fails and fail() then finds the file's
    // error.
    const auto write = [](archive *, void *client, const void *buffer, size_t length) -> la_ssize_t {
        auto *file = static_cast<QSaveFile *>(client);
        return file->write(static_cast<const char *>(buffer), qint64(length)) == qint64(length) ? la_ssize_t(length)
                                                                                                : -1;
    };
    // There is no close callback: the file is finished by commit in finish().
    if (archive_write_open(m_archive, &m_file, nullptr, write, nullptr) != ARCHIVE_OK)
        fail(QStringLiteral("open"));
}

// When finish() never ran or threw, there is no commit and the temporary file is discarded.
Writer::~Writer()
{
    if (m_archive)
        archive_write_free(m_archive);
    // An unfinished file is left out: QSaveFile drops its temporary file.
}

// Prefers the file's own error, such as a full disk, over libarchive's message, because a failed
// write callback shows up as a file error.
void Writer::fail(const QString &what) const
{
    QString detail = m_file.error() != QFileDevice::NoError ? m_file.errorString()
                                                            : QString::fromUtf8(archive_error_string(m_archive));
    throw Error(QStringLiteral("写入备份文件失败（%1）：%2。磁盘可能已满，或文件夹不能写入；没有留下不完整的备份文件。")
                    .arg(what, detail));
}

void Writer::addEntry(const QString &name, const QByteArray &data)
{
    archive_entry *entry = archive_entry_new();
    archive_entry_set_pathname_utf8(entry, name.toUtf8().constData());
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0600);
    // The tar header needs the size before the data, which is why every entry is passed in whole.
    archive_entry_set_size(entry, data.size());
    archive_entry_set_mtime(entry, QDateTime::currentSecsSinceEpoch(), 0);
    const int header = archive_write_header(m_archive, entry);
    archive_entry_free(entry);
    if (header != ARCHIVE_OK || archive_write_data(m_archive, data.constData(), size_t(data.size())) != data.size())
        fail(name);
}

// Creates a hash for every table up front, so finish writes a checksum even for a table that got
// no rows; call this before any addRows.
void Writer::addManifest(const Manifest &manifest)
{
    for (const Table &t : manifest.tables)
        hashOf(m_hashes, t.name);
    addEntry(kManifestEntry, manifest.toJson());
}

void Writer::addRows(const QString &table, const QByteArray &lines)
{
    hashOf(m_hashes, table).addData(lines);
    // Chunks are numbered per table from 1. Each table's hash runs over all its chunks in the
    // order they were added, which is the order Reader hashes them in.
    addEntry(chunkName(table, ++m_chunks[table]), lines);
}

// The checksums entry must come last, then close flushes zstd and the tar trailer, and only then
// does commit put the file under its name. Any failure throws and leaves no file.
void Writer::finish()
{
    QJsonObject sums;
    for (const auto &[table, hash] : m_hashes)
        sums.insert(table, QString::fromLatin1(hash->result().toHex()));
    addEntry(kChecksumsEntry, QJsonDocument(sums).toJson(QJsonDocument::Indented));
    if (archive_write_close(m_archive) != ARCHIVE_OK)
        fail(QStringLiteral("close"));
    if (!m_file.commit())
        fail(QStringLiteral("commit"));
}

// Reader ----------------------------------------------------------------------

Reader::Reader(const QString &path) : m_path(path)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        throw Error(QStringLiteral("不能读取文件“%1”。").arg(path));
    m_size = info.size();
    m_archive = archive_read_new();
    archive_read_support_filter_zstd(m_archive);
    archive_read_support_format_tar(m_archive);
    archive_entry *entry = nullptr;
    // Opens with 64 KiB reads and reads the first header right away, so an empty or unreadable
    // archive fails here.
    const bool opened =
        archive_read_open_filename(m_archive, QFile::encodeName(path).constData(), 1 << 16) == ARCHIVE_OK &&
        archive_read_next_header(m_archive, &entry) == ARCHIVE_OK;
    // A file that starts like zstd but cannot be opened is reported as damaged, not as someone
    // else's file.
    if (!opened && startsCompressed(path))
        damaged(QString::fromUtf8(archive_error_string(m_archive)));
    // The first entry must be the manifest and at most 16 MiB, so a large foreign archive is never
    // read into memory.
    if (!opened || QString::fromUtf8(archive_entry_pathname_utf8(entry)) != kManifestEntry ||
        archive_entry_size(entry) > (16 << 20))
        throw Error(notOurs());
    m_manifest = Manifest::fromJson(readEntry());
    // Every table in the manifest gets a hash, so a table with no chunks is compared as the hash
    // of empty input.
    for (const Table &t : std::as_const(m_manifest.tables))
        hashOf(m_hashes, t.name);
}

Reader::~Reader()
{
    if (m_archive)
        archive_read_free(m_archive);
}

// Filter -1 is the raw file, so this counts compressed bytes and can be compared with fileSize().
qint64 Reader::position() const { return archive_filter_bytes(m_archive, -1); }

void Reader::damaged(const QString &detail) const
{
    throw Error(QStringLiteral("备份文件不完整或已损坏（%1），不能用它恢复数据。").arg(detail));
}

// Reads the whole current entry into memory, 64 KiB at a time.
QByteArray Reader::readEntry()
{
    QByteArray data;
    char buffer[1 << 16];
    for (;;) {
        const la_ssize_t n = archive_read_data(m_archive, buffer, sizeof buffer);
        if (n < 0)
            damaged(QString::fromUtf8(archive_error_string(m_archive)));
        if (n == 0)
            return data;
        data.append(buffer, n);
    }
}

// Once the checksums have passed, later calls return false without touching the archive.
bool Reader::nextRows(QString &table, QByteArray &lines)
{
    if (m_done)
        return false;
    archive_entry *entry = nullptr;
    const int status = archive_read_next_header(m_archive, &entry);
    // Reaching the end before checksums.json means the file was cut short.
    if (status != ARCHIVE_OK)
        damaged(status == ARCHIVE_EOF ? QStringLiteral("缺少校验和")
                                      : QString::fromUtf8(archive_error_string(m_archive)));
    const QString name = QString::fromUtf8(archive_entry_pathname_utf8(entry));
    if (name == kChecksumsEntry) {
        const QJsonObject sums = QJsonDocument::fromJson(readEntry()).object();
        for (const Table &t : std::as_const(m_manifest.tables)) {
            // Compares lowercase hex digests, the form Writer stores.
            if (sums.value(t.name).toString().toLatin1() != hashOf(m_hashes, t.name).result().toHex())
                damaged(QStringLiteral("表 %1 的校验和不符").arg(t.name));
            if (m_rows.value(t.name) != t.rows)
                damaged(QStringLiteral("表 %1 的行数不符").arg(t.name));
        }
        // Anything after the checksums is treated as damage.
        if (archive_read_next_header(m_archive, &entry) != ARCHIVE_EOF)
            damaged(QStringLiteral("校验和之后还有数据"));
        m_done = true;
        return false;
    }
    const QStringList parts = name.split(QLatin1Char('/'));
    // Only data/<table>/<name> entries for tables in the manifest are accepted.
    if (parts.size() != 3 || parts[0] != QLatin1String("data") || !m_manifest.table(parts[1]))
        damaged(QStringLiteral("多出了文件 %1").arg(name));
    table = parts[1];
    lines = readEntry();
    // An empty chunk is allowed; a non-empty one must end in a line feed, or its last row would be
    // cut.
    if (!lines.isEmpty() && !lines.endsWith('\n'))
        damaged(QStringLiteral("表 %1 的数据不完整").arg(table));
    hashOf(m_hashes, table).addData(lines);
    // Each row ends in exactly one raw line feed, since line feeds inside fields are escaped, so
    // counting them counts rows.
    m_rows[table] += lines.count('\n');
    return true;
}

// Reports progress in bytes of the file rather than rows, since rows are only known per chunk.
Manifest verify(const QString &path, const std::function<void(qint64, qint64)> &progress)
{
    Reader reader(path);
    QString table;
    QByteArray lines;
    while (reader.nextRows(table, lines))
        if (progress)
            progress(reader.position(), reader.fileSize());
    return reader.manifest();
}

} // namespace Backup
