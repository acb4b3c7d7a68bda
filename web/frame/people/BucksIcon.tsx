// The coin of the in-app currency.
export function BucksIcon({ className = 'w-4 h-4', size, title = 'Tovren Bucks' }: { className?: string; size?: number; title?: string }) {
  return (
    <svg viewBox="0 0 24 24" className={className} width={size} height={size} role="img" aria-label={title}>
      <title>{title}</title>
      <defs>
        <radialGradient id="xq-coin-grad" cx="35%" cy="30%" r="70%">
          <stop offset="0%" stopColor="#fef08a" />
          <stop offset="45%" stopColor="#eab308" />
          <stop offset="85%" stopColor="#ca8a04" />
          <stop offset="100%" stopColor="#854d0e" />
        </radialGradient>
        <linearGradient id="xq-rim-grad" x1="0%" y1="0%" x2="100%" y2="100%">
          <stop offset="0%" stopColor="#fef9c3" />
          <stop offset="50%" stopColor="#ca8a04" />
          <stop offset="100%" stopColor="#713f12" />
        </linearGradient>
        <linearGradient id="xq-text-grad" x1="0%" y1="0%" x2="0%" y2="100%">
          <stop offset="0%" stopColor="#ffffff" />
          <stop offset="100%" stopColor="#fef3c7" />
        </linearGradient>
        <filter id="xq-shadow" x="-20%" y="-20%" width="140%" height="140%">
          <feDropShadow dx="0" dy="0.6" stdDeviation="0.5" floodColor="#713f12" floodOpacity="0.8" />
        </filter>
      </defs>
      <circle cx="12" cy="12" r="10.5" fill="url(#xq-coin-grad)" stroke="url(#xq-rim-grad)" strokeWidth="1.2" />
      <circle cx="12" cy="12" r="8.5" fill="none" stroke="#fef08a" strokeWidth="0.75" strokeDasharray="1.2 0.8" />
      <g fill="url(#xq-text-grad)" filter="url(#xq-shadow)">
        <rect x="11.4" y="4.6" width="1.2" height="2.2" rx="0.4" />
        <rect x="11.4" y="17.2" width="1.2" height="2.2" rx="0.4" />
        <path d="M7.6 7.2h8.8v2.1h-3.3v7.6h-2.2V9.3H7.6z" />
      </g>
      <circle cx="16.5" cy="7" r="0.9" fill="#ffffff" opacity="0.9" />
    </svg>
  );
}
