// Views and dialogs load on first use, and Vitest compiles each module at its first import: on a
// loaded machine that takes seconds, longer than Testing Library's one-second default wait.
import { configure } from '@testing-library/react';

configure({ asyncUtilTimeout: 10000 });
