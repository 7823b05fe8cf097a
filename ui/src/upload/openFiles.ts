import { acceptsDrop, pathFileType } from './rules';

export interface OpenedFiles {
  // The first file stored, which the review opens.
  first: { id: string; fileType: string } | null;
  // Why each file that could not be stored was not, in the order given.
  failures: string[];
  // How many files were of another type than PDF or DOCX.
  refused: number;
}

// Files handed to the program (`veldra FILE...`, "Open with Veldra") are stored one after the
// other in the order given; only the two types a drop takes are stored, and one file that fails
// does not keep the others out. `describe` says a failure in the person's words.
export async function storeOpenedFiles(
  paths: string[],
  store: (path: string) => Promise<string>,
  describe: (error: unknown) => string = String,
): Promise<OpenedFiles> {
  const result: OpenedFiles = { first: null, failures: [], refused: 0 };
  for (const path of paths) {
    const fileType = pathFileType(path);
    if (!acceptsDrop(fileType)) {
      result.refused += 1;
      continue;
    }
    try {
      const id = await store(path);
      result.first ??= { id, fileType };
    } catch (e) {
      result.failures.push(describe(e));
    }
  }
  return result;
}
