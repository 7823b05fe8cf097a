import { useTranslation } from 'react-i18next';
import { CheckIcon, CloseIcon } from '../shared/icons';

export function fileNameOf(path: string): string {
  return path.slice(path.lastIndexOf('/') + 1);
}

// Stays until closed or until another document is opened.
export function ExportToast({ path, onClose }: { path: string; onClose: () => void }) {
  const { t } = useTranslation();
  return (
    <div className="toast" role="status" data-testid="export-toast">
      <CheckIcon className="toast-icon" />
      <div className="toast-body">
        <div className="toast-title">{t('toast.exportComplete')}</div>
        <div className="toast-file">{fileNameOf(path)}</div>
      </div>
      <button type="button" className="toast-close" aria-label={t('toast.close')} onClick={onClose}>
        <CloseIcon />
      </button>
    </div>
  );
}
