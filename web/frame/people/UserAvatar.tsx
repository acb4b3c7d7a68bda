// A user's picture with a lettered fallback in the colours of their role, and an optional
// presence dot. Sizes are in rem so they follow the UI scale.
import { useEffect, useState } from 'react';
import { resolveAssetUrl } from '../api/client';

type AvatarSize = 'xs' | 'sm' | 'md' | 'lg' | 'xl' | '2xl';

const SIZES: Record<AvatarSize, { box: string; letter: string; dot: string; ring: string }> = {
  xs: { box: '1.25rem', letter: '9px', dot: '0.5rem', ring: '1px' },
  sm: { box: '1.5rem', letter: '10px', dot: '0.5rem', ring: '1px' },
  md: { box: '2rem', letter: '0.75rem', dot: '0.625rem', ring: '2px' },
  lg: { box: '2.5rem', letter: '0.875rem', dot: '0.75rem', ring: '2px' },
  xl: { box: '3rem', letter: '1rem', dot: '0.875rem', ring: '2px' },
  '2xl': { box: '5rem', letter: '1.5rem', dot: '1.25rem', ring: '3px' },
};

const ROLE_COLOURS: Record<string, string> = {
  admin: 'bg-gradient-to-tr from-rose-600 to-red-800 text-white border-rose-600/40',
  developer: 'bg-gradient-to-tr from-purple-600 to-indigo-800 text-white border-purple-600/40',
  playtester: 'bg-gradient-to-tr from-blue-600 to-cyan-800 text-white border-blue-600/40',
};
const NEUTRAL = 'bg-gradient-to-tr from-slate-700 to-slate-800 text-slate-200 border-slate-700/40';

export function avatarLetter(name: string | null | undefined): string {
  return name ? name.charAt(0).toUpperCase() : 'U';
}

export function roleColours(role: string | null | undefined): string {
  return ROLE_COLOURS[(role ?? '').toLowerCase()] ?? NEUTRAL;
}

export interface UserAvatarProps {
  src?: string | null;
  name?: string;
  role?: string | null;
  size?: AvatarSize;
  isOnline?: boolean;
  showPresence?: boolean;
  className?: string;
  imgClassName?: string;
  rounded?: 'full' | 'xl' | '2xl';
  onClick?: () => void;
  title?: string;
}

export function UserAvatar({
  src,
  name = 'User',
  role,
  size = 'md',
  isOnline,
  showPresence = false,
  className = '',
  imgClassName = '',
  rounded = 'full',
  onClick,
  title,
}: UserAvatarProps) {
  const [failed, setFailed] = useState(false);
  useEffect(() => setFailed(false), [src]);
  const address = resolveAssetUrl(src);
  const dims = SIZES[size] ?? SIZES.md;
  const radius = rounded === '2xl' ? '1rem' : rounded === 'xl' ? '0.75rem' : '9999px';
  const showDot = showPresence && typeof isOnline === 'boolean';
  return (
    <div
      className={`relative inline-flex shrink-0 ${onClick ? 'cursor-pointer' : ''} ${className}`}
      style={{ width: dims.box, height: dims.box }}
      onClick={onClick}
      title={title ?? name}
      data-testid="user-avatar"
    >
      {address && !failed ? (
        <img
          src={address}
          alt={name}
          loading="lazy"
          onError={() => setFailed(true)}
          className={`h-full w-full border border-slate-700/60 bg-slate-900 object-cover ${imgClassName}`}
          style={{ borderRadius: radius }}
        />
      ) : (
        <span
          className={`flex h-full w-full items-center justify-center border font-semibold ${size === 'lg' ? 'font-bold' : ''} ${roleColours(role)}`}
          style={{ borderRadius: radius, fontSize: dims.letter }}
        >
          {avatarLetter(name)}
        </span>
      )}
      {showDot && (
        <span
          title={isOnline ? 'Online' : 'Offline'}
          className={`absolute bottom-0 right-0 flex items-center justify-center rounded-full border-surface ${
            isOnline ? 'bg-emerald-500 shadow-[0_0_6px_rgba(16,185,129,0.7)]' : 'bg-slate-500'
          }`}
          style={{ width: dims.dot, height: dims.dot, borderWidth: dims.ring }}
        >
          {isOnline && size === '2xl' && <span className="h-1.5 w-1.5 animate-pulse rounded-full bg-white" />}
        </span>
      )}
    </div>
  );
}
