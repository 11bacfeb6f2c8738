-- The platform operator's console: figures across every school, the school registry, suspending
-- and restoring a school, and one school's details. Only a platform operator calls these.

create function velmora_private.require_operator() returns void
language plpgsql stable security definer set search_path = pg_catalog
as $$
begin
  if auth.uid() is null then
    raise exception 'Please sign in.' using errcode = '42501';
  end if;
  if not velmora_private.is_operator() then
    raise exception 'Only the platform operator can use the platform console.' using errcode = '42501';
  end if;
end $$;

create function public.platform_analytics() returns jsonb
language plpgsql stable security definer set search_path = pg_catalog
as $$
begin
  perform velmora_private.require_operator();
  return (
    select jsonb_build_object(
      'schools_total', (select count(*) from public.schools),
      'schools_active', (select count(*) from public.schools where platform_status = 'active'),
      'schools_suspended', (select count(*) from public.schools where platform_status = 'suspended'),
      'open_support', count(*) filter (where status not in ('resolved', 'closed')),
      'urgent_support', count(*) filter (where status not in ('resolved', 'closed') and priority = 'urgent'))
    from public.support_tickets);
end $$;

create function public.platform_school_overview() returns jsonb
language plpgsql stable security definer set search_path = pg_catalog
as $$
begin
  perform velmora_private.require_operator();
  return coalesce((
    select jsonb_agg(jsonb_build_object(
             'school_id', s.id, 'school_name', s.name, 'school_code', s.school_code,
             'district', s.district, 'region', s.region, 'platform_status', s.platform_status,
             'suspension_reason', s.suspension_reason,
             'staff_count', (select count(*) from public.school_users u
                             where u.school_id = s.id and u.role <> 'platform_admin'),
             'open_support_count', (select count(*) from public.support_tickets t
                                    where t.school_id = s.id and t.status not in ('resolved', 'closed')))
           order by s.name, s.id)
    from public.schools s), '[]');
end $$;

create function public.platform_set_school_status(p_school_id uuid, p_status text, p_reason text)
returns void
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_reason text := velmora_private.trim_space(p_reason);
begin
  perform velmora_private.require_operator();
  if p_status is null or p_status not in ('active', 'suspended') then
    raise exception 'A school''s platform status must be active or suspended.';
  end if;
  if p_status = 'suspended' and char_length(v_reason) < 5 then
    raise exception 'Enter a suspension reason of at least 5 characters.';
  end if;
  if char_length(v_reason) > 500 then
    raise exception 'A suspension reason can be at most 500 characters.';
  end if;
  update public.schools
     set platform_status = p_status,
         suspension_reason = case when p_status = 'suspended' then v_reason end,
         suspended_at = case when p_status = 'suspended' then now() end
   where id = p_school_id;
  if not found then
    raise exception 'This school could not be found.';
  end if;
  perform velmora_private.audit(p_school_id, auth.uid(),
                                case p_status when 'suspended' then 'platform.school_suspended'
                                              else 'platform.school_restored' end,
                                'schools', p_school_id::text,
                                case when p_status = 'suspended' then jsonb_build_object('reason', v_reason)
                                     else '{}'::jsonb end);
end $$;

create function public.platform_school_details(p_school_id uuid) returns jsonb
language plpgsql stable security definer set search_path = pg_catalog
as $$
declare
  v_school public.schools;
begin
  perform velmora_private.require_operator();
  select * into v_school from public.schools where id = p_school_id;
  if v_school.id is null then
    raise exception 'This school could not be found.';
  end if;
  return jsonb_build_object(
    'school', jsonb_build_object(
      'name', v_school.name, 'school_code', v_school.school_code,
      'platform_status', v_school.platform_status, 'suspension_reason', v_school.suspension_reason,
      'email', v_school.email, 'phone', v_school.phone, 'region', v_school.region,
      'district', v_school.district, 'address', v_school.address),
    'student_count', (select count(*) from public.students where school_id = v_school.id),
    'portal_accounts', (select count(*) from public.portal_access where school_id = v_school.id),
    'staff', coalesce((
      select jsonb_agg(jsonb_build_object('full_name', u.full_name, 'role', u.role, 'email', a.email)
                       order by u.full_name, u.id)
      from public.school_users u left join auth.users a on a.id = u.id
      where u.school_id = v_school.id and u.role <> 'platform_admin'), '[]'),
    'audit', coalesce((
      select jsonb_agg(jsonb_build_object('action', l.action, 'entity_type', l.entity_type,
                                          'created_at', l.created_at)
                       order by l.created_at desc, l.id)
      from (select * from public.audit_log where school_id = v_school.id
            order by created_at desc, id limit 30) l), '[]'));
end $$;
