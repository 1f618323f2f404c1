#error \
    "jsc/jsc.h is a backend header: the portable layers reach the operating system only through src/platform ports"
