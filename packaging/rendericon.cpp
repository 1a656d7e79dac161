// Writes the program's icon as the PNG files of an icon theme:
//   quorvel-rendericon FOLDER NAME  ->  FOLDER/<size>x<size>/apps/NAME.png
#include "programicon.h"

#include <QDir>
#include <QString>
#include <cstdio>

int main(int argc, char *argv[])
{
    // argv[0] counts too, so two arguments make argc 3.
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FOLDER NAME\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const QString name = QString::fromLocal8Bit(argv[2]);
    for (const int size : Quorvel::App::ProgramIcon::Sizes()) {
        // arg() fills both %1 with the same number: a size of 48 gives FOLDER/48x48/apps.
        const QString apps = folder.filePath(QStringLiteral("%1x%1/apps").arg(size));
        const QString file = QDir(apps).filePath(name + QStringLiteral(".png"));
        // mkpath() also succeeds when the folder exists. The first failure ends the program with 1
        // and leaves the sizes already written in place.
        if (!QDir().mkpath(apps) || !Quorvel::App::ProgramIcon::Image(size).save(file, "PNG")) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(file));
            return 1;
        }
    }
    return 0;
}
