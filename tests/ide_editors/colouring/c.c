#include <stdio.h>
/* block
   comment */ int main(void)
{
	char *s = "a /* not */ b";   // trailing \
continued comment
    return 'x'; /* c */ if
}
