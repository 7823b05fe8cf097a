import { defineConfig } from 'vitest/config';

// Whole-interface timings in Chromium against the built binary; run by `make bench`.
export default defineConfig({
  test: {
    environment: 'node',
    include: ['e2e/**/*.measure.ts'],
    fileParallelism: false,
    testTimeout: 900_000,
    hookTimeout: 60_000,
  },
});
