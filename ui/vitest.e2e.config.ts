import { defineConfig } from 'vitest/config';

// Browser tests drive the real binary and Chromium; one file at a time keeps the two cores free.
export default defineConfig({
  test: {
    environment: 'node',
    include: ['e2e/**/*.e2e.ts'],
    fileParallelism: false,
    testTimeout: 60_000,
    hookTimeout: 60_000,
  },
});
