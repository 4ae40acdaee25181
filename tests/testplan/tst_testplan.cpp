#include "support/testsupport.h"
class T : public QObject { Q_OBJECT };
KORVANE_TEST_MAIN(T)
#include "tst_testplan.moc"
