/*
 * Picks the folder and the file names for backups, and finds and thins out the scheduled ones.
 * Settings are loaded from and saved to backup.ini. Scheduled backups are recognised only by their
 * file names: automaticFiles parses the time out of each name, dueOn uses it to see whether the
 * day already has a backup, and prune passes the times to kept to decide which files stay. Manual
 * and before-restore files never match that name pattern, so prune never deletes them.
 */
#include "BackupSchedule.h"

#include "DbConnection.h"
#include "uFunction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QSqlQuery>
#include <QStandardPaths>
#include <algorithm>
#include <numeric>

namespace Backup {

namespace {

const QString kAutomatic = QStringLiteral("auto");

QString settingsFile() { return writableAppPath() + QStringLiteral("backup.ini"); }

// The scheduled backups of a folder with the times in their names, newest first.
QList<std::pair<QString, QDateTime>> automaticFiles(const QString &folder)
{
    // Only names of letters, digits and underscores followed by -auto- and a timestamp, with an
    // optional -n suffix, count as scheduled backups.
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_]+-auto-(\\d{8}-\\d{6})(?:-\\d+)?\\.ckbak$"));
    QList<std::pair<QString, QDateTime>> files;
    for (const QString &file : QDir(folder).entryList(QDir::Files)) {
        const auto m = name.match(file);
        const QDateTime at = QDateTime::fromString(m.captured(1), QStringLiteral("yyyyMMdd-HHmmss"));
        if (m.hasMatch() && at.isValid())
            files.append({file, at});
    }
    // Sorted newest first by the time in the name.
    std::sort(files.begin(), files.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    return files;
}

} // namespace

Settings Settings::load()
{
    QSettings ini(settingsFile(), QSettings::IniFormat);
    Settings s;
    s.folder = ini.value(QStringLiteral("backup/folder"), defaultFolder()).toString();
    s.automatic = ini.value(QStringLiteral("backup/automatic"), true).toBool();
    // Values out of range are clamped: a keep_daily of 0, or one that is not a number, becomes 1,
    // and keep_weekly is held between 0 and 520.
    s.keepDaily = qBound(1, ini.value(QStringLiteral("backup/keep_daily"), 7).toInt(), 366);
    s.keepWeekly = qBound(0, ini.value(QStringLiteral("backup/keep_weekly"), 4).toInt(), 520);
    return s;
}

void Settings::save() const
{
    {
        QSettings ini(settingsFile(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("backup/folder"), folder);
        ini.setValue(QStringLiteral("backup/automatic"), automatic);
        ini.setValue(QStringLiteral("backup/keep_daily"), keepDaily);
        ini.setValue(QStringLiteral("backup/keep_weekly"), keepWeekly);
    }
    QFile::setPermissions(settingsFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QString defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/岑柚库管备份");
}

void ensureFolder(const QString &folder)
{
    if (folder.trimmed().isEmpty())
        throw Error(QStringLiteral("请选择保存备份的文件夹。"));
    if (!QDir(folder).exists()) {
        // Only a folder created here has its permissions narrowed; an existing folder is left as
        // it is.
        if (!QDir().mkpath(folder))
            throw Error(QStringLiteral("不能建立文件夹“%1”。请选择一个可以写入的文件夹。").arg(folder));
        // Only the owner may look into a folder of backups the program made.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

QString newFilePath(const QString &folder, const QString &database, Kind kind, const QDateTime &at)
{
    const QString word = kind == Kind::Automatic       ? kAutomatic
                         : kind == Kind::BeforeRestore ? QStringLiteral("before-restore")
                                                       : QStringLiteral("manual");
    // For example, database ck_db with Kind::Manual gives ck_db-manual-<yyyyMMdd-HHmmss>.ckbak.
    const QString stem = QDir(folder).filePath(
        QStringLiteral("%1-%2-%3").arg(database, word, at.toString(QStringLiteral("yyyyMMdd-HHmmss"))));
    // Two backups within one second keep both files.
    QString path = stem + QString::fromLatin1(kSuffix);
    // When that name is taken, tries <stem>-2.ckbak, then -3, and so on, until a name is free.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QStringLiteral("%1-%2%3").arg(stem).arg(n).arg(QString::fromLatin1(kSuffix));
    return path;
}

QString kindText(Kind kind)
{
    return kind == Kind::Automatic       ? QStringLiteral("自动")
           : kind == Kind::BeforeRestore ? QStringLiteral("恢复前")
                                         : QStringLiteral("手动");
}

bool isLocalServer(const ConnectionSettings &settings)
{
    static const QStringList local = {QStringLiteral("127.0.0.1"), QStringLiteral("localhost"), QStringLiteral("::1")};
    // This is an exact string match, so only these three spellings of the host count as local.
    return local.contains(settings.host);
}

bool dueOn(const QString &folder, const QDate &day)
{
    for (const auto &[file, at] : automaticFiles(folder))
        if (at.date() == day)
            return false;
    return true;
}

// Example with daily 1 and weekly 2: Monday 10:00 is kept as the newest of its day and its week.
// Monday 09:00 is dropped because both that day and that week are taken. The Sunday before is kept
// for its own ISO week, even though the single daily slot is already used.
QList<int> kept(const QList<QDateTime> &times, int daily, int weekly)
{
    QList<int> order(times.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return times[a] > times[b]; });
    QSet<QDate> days;
    QSet<int> weeks;
    QList<int> out;
    for (const int i : std::as_const(order)) {
        const QDate day = times[i].date();
        int year = 0;
        const int week = day.weekNumber(&year);
        bool keep = false;
        if (!days.contains(day) && days.size() < daily) {
            days.insert(day);
            keep = true;
        }
        // year*100+week keeps weeks apart across years; the ISO week year is used, not the
        // calendar year.
        if (!weeks.contains(year * 100 + week) && weeks.size() < weekly) {
            weeks.insert(year * 100 + week);
            keep = true;
        }
        // Later files of a day or week already kept go, as do those past the counts.
        if (keep)
            out << i;
    }
    // Returned in ascending order of the indexes in `times`.
    std::sort(out.begin(), out.end());
    return out;
}

QStringList prune(const QString &folder, int daily, int weekly)
{
    const auto files = automaticFiles(folder);
    QList<QDateTime> times;
    for (const auto &f : files)
        times << f.second;
    const QList<int> keep = kept(times, daily, weekly);
    QStringList removed;
    for (int i = 0; i < files.size(); ++i)
        if (!keep.contains(i) && QFile::remove(QDir(folder).filePath(files[i].first)))
            removed << files[i].first;
    return removed;
}

} // namespace Backup

namespace Backup {

Notice lastBackupNotice(const QDateTime &last, const QDate &today)
{
    const QString where = QStringLiteral("请在“系统设置 → 数据备份”中备份。");
    if (!last.isValid())
        return {QStringLiteral("还没有备份过数据，") + where, true};
    const QString when = last.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    // Counts calendar days, ignoring the time of day: a backup on day 1 gives a warning from day 4
    // on.
    const qint64 days = last.date().daysTo(today);
    if (days >= 3)
        return {QStringLiteral("已经%1天没有备份数据了（上次备份：%2），").arg(days).arg(when) + where, true};
    return {QStringLiteral("上次备份：") + when, false};
}

QDateTime lastBackup(DbConnection &db)
{
    QSqlQuery q = db.read(QStringLiteral("SELECT MAX(made_at) FROM tb_backup_log"));
    // MAX over an empty table gives one NULL row, which converts to an invalid time.
    return q.next() ? q.value(0).toDateTime() : QDateTime();
}

} // namespace Backup
