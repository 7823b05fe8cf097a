import { hasFilePaths } from '@bridge';
import { useEffect } from 'react';
import { useTranslation } from 'react-i18next';
import { openFile } from '../api/commands';
import { cleanCopyUrl } from '../shared/cleanCopy';
import { CheckIcon, CloseIcon } from '../shared/icons';

// Long enough to read a path, short enough not to cover the buttons beneath for long.
export const TOAST_MS = 8000;

export function folderOf(path: string): string {
  const slash = path.lastIndexOf('/');
  return slash <= 0 ? '/' : path.slice(0, slash);
}

// Names the whole path of the clean copy, says it was checked, and closes itself after a while;
// the shell also closes it when the view changes. Only the window can show a folder, so only it
// offers to; a browser gets the file as a download instead.
export function ExportToast({
  path,
  documentId,
  onClose,
}: {
  path: string;
  documentId: string | null;
  onClose: () => void;
}) {
  const { t } = useTranslation();
  useEffect(() => {
    const timer = setTimeout(onClose, TOAST_MS);
    return () => clearTimeout(timer);
  }, [path, onClose]);
  return (
    <div className="toast" role="status" data-testid="export-toast">
      <CheckIcon className="toast-icon" />
      <div className="toast-body">
        <div className="toast-title">{t('toast.exportComplete')}</div>
        <div className="toast-file" data-testid="export-path" data-user-text>
          {path}
        </div>
        <div className="toast-checked" data-testid="toast-checked">
          {t('sidebar.exportChecked')}
        </div>
        {!hasFilePaths() && documentId && (
          <a
            className="toast-action"
            data-testid="download-clean"
            href={cleanCopyUrl(documentId)}
            download
          >
            {t('toast.download')}
          </a>
        )}
        {hasFilePaths() && (
          <button
            type="button"
            className="toast-action"
            data-testid="open-folder"
            // Opening is the desktop's business; when it cannot, there is nothing to show.
            onClick={() => void openFile(folderOf(path)).catch(() => {})}
          >
            {t('toast.openFolder')}
          </button>
        )}
      </div>
      <button type="button" className="toast-close" aria-label={t('toast.close')} onClick={onClose}>
        <CloseIcon />
      </button>
    </div>
  );
}
